#!/usr/bin/env python3
# Fails when a test file lies in another test folder than the tests of the source folder it tests:
# tests/<folder>/ holds the tests of src/<folder>/, the folder being one of the layering's (a
# sub-folder such as src/win/sound/ or src/reports/dialogs/ belongs to its layer's folder, as its
# files belong to that layer's library; src/reports/pdf/ and src/analysis/engine/ are layers of
# their own).
# Run as: python3 check_test_places.py --source-dir=<repo> --folders="platform;gfx;..."
# (check_test_places.cmake runs it so for the tests).
#
# The subject of a *_test.cpp is read from the src/ headers it includes, directly or through the
# helpers of the test folders (so a test keeps its subject when it moves away from its helpers):
# 1. the included header named as the test (wave_file.h for wave_file_test.cpp and for a
#    wave_file_qt_test.cpp), wherever it lies: a test is named for its subject more often than not;
# 2. otherwise the highest folder in the layering among the included headers: a test includes the
#    folders below its subject to set it up, and nothing above it that it does not test. The Qt
#    host's headers count only in a test that includes nothing else of src/: elsewhere they show
#    the subject through Qt, they are not the subject.
# The program (app) has next to no headers: its tests start the built program or its whole main
# frame through the starters of tests/app/, which stand for a header of src/app/.
# A test that includes no src/ header at all says nothing of its subject and passes.
# tests/support/ holds the helpers every test folder shares and the tests of those helpers only: a
# test there is named for its helper and includes it (cmp_writer_test.cpp, support/cmp_writer.h),
# and reaches no higher folder of src/ than its helper does (through the helper's header and source
# and the shared helpers they include); any other tests the code, whatever it includes first and
# whichever helper it is named for, and belongs beside it.
# Every file under tests/ that defines a test (TEST, TEST_F, TEST_P, TYPED_TEST, TYPED_TEST_P), of
# whatever extension, is named *_test.cpp and lies in one of those folders, so that none of them
# escapes these rules by its name or place.
import argparse
import os
import re
import sys

sys.dont_write_bytecode = True  # nothing of a check's own is written into the tree it checks
from source_files import fail, files_under, read_lines  # noqa: E402

# Test helpers that stand for a header of a source folder: helper (under tests/), folder.
STAND_INS = [
    ("app/program_runner.h", "app"),
    ("app/qt_app_fixture.h", "app"),
    ("app/user_input_fixture.h", "app"),
]

# Tests whose subject their includes misname: file (under tests/), why it lies where it does.
ALLOWED = [
    ("layouts/node_factories_test.cpp",
     "the built-in layouts of this folder against every factory the higher folders add to them"),
    ("qt/print_preview_title_qt_test.cpp",
     "the Qt print service's preview title, which only takes its text from the program's menus"),
    ("app/leak_suppression_test.cpp",
     "the program's leak suppressions, tried on a probe program that leaks on purpose"),
]

TEST_DEFINITION = re.compile(r"^[ \t]*(TYPED_)?TEST(_F|_P)?[ \t]*\(", re.MULTILINE)
QUOTED_INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*".*', re.MULTILINE)
# A line cut short at its quote keeps its whole text as the target, which then names no file.
QUOTED_TARGET = re.compile(r'[ \t]*#[ \t]*include[ \t]*"([^"]+)".*')

_texts = {}


def text_of(path):
    """The lines of `path` (source_files.lines_of) joined by newlines: the patterns match them with
    re.MULTILINE."""
    if path not in _texts:
        _texts[path] = "\n".join(read_lines(path))
    return _texts[path]


def exists(path):
    """As CMake's if(EXISTS): a path that can be read."""
    return os.access(path, os.R_OK)


def normal_path(path):
    """`path` as cmake_path(NORMAL_PATH) leaves it: its "." and "name/.." taken out, its separators
    single, a trailing one kept."""
    if not path:
        return path
    absolute = path.startswith("/")
    names = [name for name in path.split("/") if name]
    trailing = path.endswith("/") and bool(names)
    kept = []
    for index, name in enumerate(names):
        last = index == len(names) - 1
        if name == ".":
            trailing = trailing or last
        elif name == ".." and kept and kept[-1] != "..":
            kept.pop()
            trailing = trailing or last
        elif name == ".." and absolute and not kept:
            trailing = trailing or last
        else:
            kept.append(name)
    if not kept:
        return "/" if absolute else "."
    if kept[-1] == "..":
        trailing = False
    return ("/" if absolute else "") + "/".join(kept) + ("/" if trailing else "")


def name_of(path):
    return path.rpartition("/")[2]


def name_without_extensions(path):
    return name_of(path).partition(".")[0]


class TestPlaces:
    def __init__(self, source_dir, folders):
        self.source_dir = source_dir
        self.tests_dir = source_dir + "/tests"
        self.order = [folder for folder in folders.split(";") if folder] + ["qt", "app"]
        self.qt_index = self.order.index("qt")
        self.includes = {}

    # The folder of a path below src/: the index in the order of the longest listed folder that is
    # a prefix of it, -1 when none is.
    def layer_of(self, relative):
        best = -1
        best_length = 0
        for index, folder in enumerate(self.order):
            if relative.startswith(folder + "/") and len(folder) + 1 > best_length:
                best = index
                best_length = len(folder) + 1
        return best

    # The quoted includes of `file` (under tests/): those of src/, and the helpers under tests/, as
    # paths under tests/. Quoted includes look beside the file first, then in src/ and tests/.
    def quoted_includes(self, file):
        if file not in self.includes:
            self.includes[file] = self.read_quoted_includes(file)
        return self.includes[file]

    def read_quoted_includes(self, file):
        src_found = []
        helpers = []
        folder = file.rpartition("/")[0]
        for line in QUOTED_INCLUDE.findall(text_of(self.tests_dir + "/" + file)):
            target = QUOTED_TARGET.fullmatch(line)
            target = target.group(1) if target else line
            beside = self.tests_dir + "/" + folder + "/" + target
            if exists(beside) and not os.path.isdir(beside):
                helper = folder + "/" + target
            elif exists(self.source_dir + "/src/" + target):
                src_found.append(target)
                continue
            elif exists(self.tests_dir + "/" + target):
                helper = target
            else:
                continue
            helpers.append(normal_path(helper))
        return src_found, helpers

    # The src/ headers that `file` (under tests/) includes, and those of the files it leads on to:
    # onward(helper) gives the src/ folders a helper stands for and the files to follow from it.
    def reach(self, file, onward):
        found = []
        pending = [file]
        seen = [file]
        while pending:
            src_found, helpers = self.quoted_includes(pending.pop(0))
            found += src_found
            for helper in helpers:
                folders, following = onward(helper)
                found += folders
                for next_file in following:
                    if next_file not in seen:
                        pending.append(next_file)
                        seen.append(next_file)
        return found

    # The src/ headers that `file` (under tests/) includes, directly or through the helpers of the
    # test folders (not those of tests/support/ nor the Qt host's harness in tests/qt/, which serve
    # all).
    def src_headers_of(self, file):
        def onward(helper):
            folders = [folder + "/" for name, folder in STAND_INS if helper == name]
            follow = self.layer_of(helper) not in (-1, self.qt_index) and helper.endswith(".h")
            return folders, [helper] if follow else []

        return self.reach(file, onward)

    # The src/ headers that a file of tests/support/ reaches: those it includes, and those of the
    # shared helpers it includes, header and source.
    def support_reach(self, file):
        def onward(helper):
            if not helper.startswith("support/"):
                return [], []
            source = re.sub(r"\.h\Z", ".cpp", helper)
            return [], [f for f in (helper, source) if exists(self.tests_dir + "/" + f)]

        return self.reach(file, onward)

    # The highest folder in the layering among `headers` (under src/), -1 for none, and that header.
    def highest_layer(self, headers):
        best = -1
        best_header = ""
        for header in headers:
            layer = self.layer_of(header)
            if layer > best:
                best = layer
                best_header = header
        return best, best_header

    def check(self):
        """The faults found, and how many tests were checked."""
        faults = []
        # Every file, not only the C++ sources: a test in a header or a .cc file would be built all
        # the same.
        files = files_under(self.tests_dir)
        for source in files:
            text = text_of(self.tests_dir + "/" + source)
            if "TEST" not in text or not TEST_DEFINITION.search(text):
                continue
            if not source.endswith("_test.cpp"):
                faults.append(f"tests/{source}: defines tests but is not named *_test.cpp\n")
            elif self.layer_of(source) == -1 and not source.startswith("support/"):
                # Among the fixtures or goldens no folder says what it tests.
                faults.append(f"tests/{source}: defines tests outside the test folders of src/ and "
                              "tests/support/\n")

        tests = [path for path in files if name_of(path).endswith("_test.cpp")]
        checked = 0
        used_allowances = []
        for test in tests:
            if test.startswith("support/"):
                checked += 1
                helper = re.sub(r"_test\.cpp\Z", ".h", name_of(test))
                # The name goes into the pattern as it is: its dot matches any character.
                includes_helper = re.compile(
                    r'^[ \t]*#[ \t]*include[ \t]*"(support/)?' + helper + '"', re.MULTILINE)
                if not includes_helper.search(text_of(self.tests_dir + "/" + test)) \
                        or not exists(self.tests_dir + "/support/" + helper):
                    faults.append(
                        f"tests/{test}: not a test of the helper it is named for (support/{helper}), "
                        "in tests/support/, which holds only the shared test helpers and their "
                        "tests; a test of the code lies in the test folder of the code it tests\n")
                    continue
                # A test that reaches higher than its helper tests that code, not the helper.
                helper_source = re.sub(r"\.h\Z", ".cpp", helper)
                helper_reach = []
                for helper_file in ("support/" + helper, "support/" + helper_source):
                    if exists(self.tests_dir + "/" + helper_file):
                        helper_reach += self.support_reach(helper_file)
                test_reach = self.support_reach(test)
                helper_layer, helper_header = self.highest_layer(helper_reach)
                test_layer, test_header = self.highest_layer(test_reach)
                if test_layer > helper_layer:
                    subject_name = self.order[test_layer]
                    helper_height = "nothing of src/"
                    if helper_header:
                        helper_height = f"nothing above {helper_header}"
                    faults.append(f"tests/{test}: a test of src/{subject_name}/ (it reaches "
                                  f"{test_header}, its helper support/{helper} {helper_height}) "
                                  "in tests/support/\n")
                continue
            # Only folders that mirror a source folder hold tests of it (not fixtures/...).
            own = self.layer_of(test)
            if own == -1:
                continue
            own_name = self.order[own]
            headers = self.src_headers_of(test)
            if not headers:
                continue
            checked += 1

            stem = re.sub(r"(_qt)?_test\.cpp\Z", "", name_of(test))
            subject = -1
            reason = ""
            for header in headers:
                if name_without_extensions(header) == stem:
                    subject = self.layer_of(header)
                    reason = f"it tests {header}"
                    break
            if subject == -1:
                only_qt = -1
                for header in headers:
                    layer = self.layer_of(header)
                    if layer == self.qt_index:
                        only_qt = layer
                    elif layer > subject:
                        subject = layer
                        reason = f"its highest include is {header}"
                if subject == -1:
                    subject = only_qt
                    reason = "it includes only the Qt host"
            if subject in (-1, own):
                continue

            excused = False
            for allowed_file, _ in ALLOWED:
                if allowed_file == test:
                    excused = True
                    used_allowances.append(allowed_file)
            if not excused:
                faults.append(f"tests/{test}: a test of src/{self.order[subject]}/ ({reason}) in "
                              f"tests/{own_name}/\n")

        # An allowance that nothing needs any more goes, so that the list stays the few it names.
        for allowed_file, _ in ALLOWED:
            if allowed_file not in used_allowances:
                faults.append(f"tests/{allowed_file}: allowed elsewhere, but it is gone or lies "
                              "beside its subject\n")
        return faults, checked


def main():
    parser = argparse.ArgumentParser(description="Fails on a test outside the test folder of its "
                                     "subject.")
    parser.add_argument("--source-dir", required=True, help="the repository")
    parser.add_argument("--folders", required=True,
                        help='the layering\'s src/ folders bottom-up, as "platform;gfx;..."')
    args = parser.parse_args()
    faults, checked = TestPlaces(args.source_dir, args.folders).check()
    if faults:
        return fail("Tests outside the test folder of their subject:\n", faults)
    print(f"test places: {checked} tests checked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
