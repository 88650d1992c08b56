/*
 * Pairs each number an automation run can end with and a readable explanation, so that code and
 * logs share one vocabulary. The dispatcher passes the constants to its End step, while the table
 * repeats each of them with who sets it and what it means. The lookup walks that table at run time
 * or at compile time. A new code therefore needs both a constant and a table row, or the lookup
 * returns an empty text for it.
 */
#pragma once

#include <array>
#include <string_view>

// Exit codes of an automation run. Practice-management and archive programs act on these
// numbers: never renumber or reuse one.
inline constexpr int kExitDone = 0;
// Tested before the command line's validity, so a bad command line still ends with 1 while another
// instance runs.
inline constexpr int kExitOtherInstanceRunning = 1;
inline constexpr int kExitCommandLineInvalid = 2;
inline constexpr int kExitNoRecordingRead = 10;
inline constexpr int kExitReadOutCancelled = 11;
// Also the result of AnalyzeRecording, and of a read-out or Export that an escaping exception
// ends.
inline constexpr int kExitActionCancelled = 20;
inline constexpr int kExitRawFileUnreadable = 21;
inline constexpr int kExitRawFileLayoutInvalid = 22;
inline constexpr int kExitOutOfMemory = 23;
inline constexpr int kExitFileWriteFailed = 24;
inline constexpr int kExitBackupNotRefreshed = 25;
inline constexpr int kExitOpenNoRecording = 31;
inline constexpr int kExitOpenFailed = 32;
inline constexpr int kExitBrowserControlFailed = 33;
inline constexpr int kExitUpdateNoRecording = 41;  // also DeleteRecording
// Also set when the recording opened but its save or rename failed; the patient values in memory
// are put back first.
inline constexpr int kExitUpdateOpenFailed = 42;
inline constexpr int kExitDeleteAccessDenied = 43;
// Measured on the parameter as passed, before it is resolved: "12345.QRS" has 9 characters and
// ends here, "C:\12345.QRS" has 12 and goes on.
inline constexpr int kExitPathTooShort = 99;

struct AutomationExitCode {
  int code;
  std::string_view set_by;
  std::string_view meaning;
};

// The size must follow the rows: one row too many does not compile, but one too few leaves a
// zeroed entry with code 0 and empty texts.
inline constexpr std::array<AutomationExitCode, 18> kAutomationExitCodes = {{
    {kExitDone, "read-out, new-recording commands, DeleteRecording", "done"},
    {kExitOtherInstanceRunning, "dispatcher", "another instance of the program was already running"},
    {kExitCommandLineInvalid, "dispatcher, UpdateRecording",
     "the command line did not parse cleanly, or holds a value the patient record cannot take; nothing "
     "was changed"},
    {kExitNoRecordingRead, "new-recording operation, recorder read-out",
     "no recording was read from the recorder"},
    {kExitReadOutCancelled, "recorder read-out", "the read-out was cancelled"},
    {kExitActionCancelled, "recorder and SD-card read-out, import batches",
     "the action was cancelled or did not start"},
    {kExitRawFileUnreadable, "SD-card conversion", "a RAW file fails to open or to read, or is not valid"},
    {kExitRawFileLayoutInvalid, "SD-card conversion", "a RAW file's addresses or sizes are not valid"},
    {kExitOutOfMemory, "SD-card conversion", "not enough memory"},
    {kExitFileWriteFailed,
     "SD-card conversion; any command that was done but could not write its result file",
     "creating or writing a file failed"},
    {kExitBackupNotRefreshed,
     "OpenRecording, UpdateRecording, read-out commands; any command that was done but could not "
     "refresh the recording's backup copy",
     "done, but the recording's backup copy (\".BAK\") could not be updated; the recording itself is "
     "as saved, and the result file ends with the line BACKUP=FAILED"},
    {kExitOpenNoRecording, "OpenRecording", "no recording found and none chosen"},
    {kExitOpenFailed, "OpenRecording", "opening the recording failed"},
    {kExitBrowserControlFailed, "document display areas",
     "creating the browser control that shows a document failed"},
    {kExitUpdateNoRecording, "UpdateRecording, DeleteRecording", "no recording found and none chosen"},
    {kExitUpdateOpenFailed, "UpdateRecording", "opening the recording failed"},
    {kExitDeleteAccessDenied, "DeleteRecording",
     "the recording was not deleted whole: in use, a file refused, or two files whose names differ "
     "only in case; stderr names what is left"},
    {kExitPathTooShort, "OpenRecording, UpdateRecording, DeleteRecording",
     "the path parameter has 9 characters or fewer"},
}};

// The meaning of an exit code for logs; empty for a code outside the table.
constexpr std::string_view AutomationExitCodeMeaning(int code) {
  for (const AutomationExitCode& entry : kAutomationExitCodes) {
    // The first match wins, so codes must stay unique. The returned view points at a string
    // literal and stays valid for the whole run.
    if (entry.code == code) return entry.meaning;
  }
  return {};
}
