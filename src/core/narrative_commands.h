#pragma once

// Shows the narrative test set in the test-data dialog (template 314, in every pack, so that the
// windows under it keep the chosen language). 1 when the user chose "Generate Narrative" and the
// edited values are stored in the set, 2 when cancelled (the set unchanged).
// User-interface thread only.
int EditNarrativeTestData();
