#!/usr/bin/env python3
# Fails where the built-in engine's rules decide at a number nobody named, or where one constant
# name stands for two things.
#
# In the files of the rules held to it (below), every number that decides is a named constant: a
# numeric literal in code fails unless it is part of a constexpr definition (its initialiser, a
# table of values, not the body of a function or lambda defined in it), a structural 0, 1 or 2, or
# the scale of a percent or per mille beside a * (10, 100, 1000). Comments, strings and the
# preprocessor do not count.
#
# In every file of src/analysis/engine/, a constant name (kSomething = value) keeps one value, and
# is defined in one file: a level two files share lives in a shared header of the engine. A
# definition that takes a constant of the same name from elsewhere (kX = Other::kX) is that
# constant. Uv / Corr are read as UvToUnits / RSquared, which they stand for.
# Run as: python3 check_engine_thresholds.py <repo> (check_engine_thresholds.cmake runs it so).
# Prints the faults on stderr and exits 1, or prints what it checked on stdout.
import fnmatch
import os
import re
import sys

sys.dont_write_bytecode = True  # nothing of a check's own is written into the tree it checks
from source_files import fail, read_lines  # noqa: E402

ENGINE_DIR = "analysis/engine"
HELD = [
    # The classifier: its group rules, the steps after them and the engine's look at its call.
    f"{ENGINE_DIR}/beat_classifier.cpp",
    # The consolidation of the classes, and the order of its relabel passes.
    f"{ENGINE_DIR}/template_consolidation.cpp",
    # The classes and the relabel passes themselves.
    f"{ENGINE_DIR}/engine_templates.cpp",
    # The rhythm rules' take-backs and the engine's main loop.
    f"{ENGINE_DIR}/beat_engine.cpp",
    # Learning, relearning and the template assignment.
    f"{ENGINE_DIR}/beat_measurement.cpp",
]


def replace_all(pattern, replacement, text):
    """Replaces every match; each search starts afresh where the last match ended, so a ^ matches
    there too (Uv(Uv(3)) reads as UvToUnits(UvToUnits(3))), as the check has always read it."""
    out = []
    base = 0
    while True:
        match = pattern.search(text[base:])
        if not match:
            break
        out.append(text[base : base + match.start()])
        out.append(replacement(match))
        base += match.end()
    out.append(text[base:])
    return "".join(out)


ESCAPE = re.compile(r"\\[^\n]")
DIGIT_SEPARATOR = re.compile(r"([0-9])'([0-9])")
STRING = re.compile(r'"[^"]*"')
CHARACTER = re.compile(r"'[^']*'")
BLOCK_COMMENT = re.compile(r"/\*([^*]|\*+[^*/])*\*+/")
LINE_COMMENT = re.compile(r"//.*\Z", re.DOTALL)
PREPROCESSOR = re.compile(r"[ \t]*#")


def lines_of(source_dir, file):
    """The lines of a file under src/, read as UTF-8 (a byte of no character kept as it is) and cut
    at each line break, a carriage return before one dropped. Escapes in strings and characters go;
    a ; is read as @ and brackets as parentheses, which the rules below are written for."""
    content = "\n".join(read_lines(f"{source_dir}/src/{file}"))
    content = content.replace("\\\\", "")
    content = replace_all(ESCAPE, lambda m: "", content)
    content = content.replace("\\", " ")
    content = content.replace(";", "@").replace("[", "(").replace("]", ")")
    return content.split("\n") if content else []


class Stripper:
    """The code of a line without strings, character literals and comments; a block comment
    carries from line to line."""

    def __init__(self):
        self.in_comment = False

    def code(self, line):
        code = line
        if self.in_comment:
            end = code.find("*/")
            if end == -1:
                code = ""
            else:
                code = code[end + 2 :]
                self.in_comment = False
        if PREPROCESSOR.match(code):
            code = ""
        code = replace_all(DIGIT_SEPARATOR, lambda m: m.group(1) + m.group(2), code)
        code = replace_all(STRING, lambda m: '""', code)
        code = replace_all(CHARACTER, lambda m: "' '", code)
        code = replace_all(BLOCK_COMMENT, lambda m: " ", code)
        code = replace_all(LINE_COMMENT, lambda m: "", code)
        start = code.find("/*")
        if start != -1:
            code = code[:start]
            self.in_comment = True
        return code


TOKEN = re.compile(r"[A-Za-z_][A-Za-z0-9_]*|[0-9][0-9.]*|[{}@*]|[^A-Za-z0-9_{}@* \t]+")
NUMBER_TOKEN = re.compile(r"[0-9][0-9.]*\Z")
STRUCTURAL = re.compile(r"[012](\.0*)?\Z")
SCALE = re.compile(r"(10|100|1000)\Z")
OPENS_INITIALISER = re.compile(r"[=,({]\Z")


def bare_numbers(source_dir, file):
    """Bare numbers in a held file. The stack holds D for a constexpr definition, B for the braces
    of a body, I for the braces of an initialiser; a number is named where the innermost D lies
    above the innermost B."""
    faults = []
    stripper = Stripper()
    stack = []
    last = ""
    for line_number, line in enumerate(lines_of(source_dir, file), start=1):
        code = stripper.code(line)
        # A number waits for the next token: a * after it makes it a scale.
        pending = ""
        for token in TOKEN.findall(code):
            if pending:
                if not (token == "*" and SCALE.match(pending)):
                    faults.append(f"src/{file}:{line_number}: {pending}\n")
                pending = ""
            if NUMBER_TOKEN.match(token):
                named = False
                for marker in reversed(stack):
                    if marker == "D":
                        named = True
                        break
                    if marker == "B":
                        break
                if (
                    not named
                    and not STRUCTURAL.match(token)
                    and not (last == "*" and SCALE.match(token))
                ):
                    pending = token
            elif token == "constexpr" and last != "if":
                stack.append("D")
            elif token == "{":
                stack.append("I" if OPENS_INITIALISER.search(last) else "B")
            elif token == "}":
                # Up to the brace that opened; a body closed right on a definition ends a constexpr
                # function.
                closed = ""
                while stack and closed not in ("B", "I"):
                    closed = stack.pop()
                if closed == "B" and stack and stack[-1] == "D":
                    stack.pop()
            elif token == "@" and stack and stack[-1] == "D":
                stack.pop()
            last = token
        if pending:
            faults.append(f"src/{file}:{line_number}: {pending}\n")
    return faults


DEFINITION = re.compile(
    r"constexpr[^@{}=()]*[ \t&*](k[A-Z0-9][A-Za-z0-9_]*)(\([A-Za-z0-9_ +*]*\))?"
    r"[ \t]*=[ \t]*([^@{]*)@"
)
BLANKS = re.compile(r"[ \t]+")
UV = re.compile(r"(^|[^A-Za-z0-9_])Uv\(")
CORR = re.compile(r"(^|[^A-Za-z0-9_])Corr\(")


def engine_files(source_dir):
    """The headers and sources of the engine, hidden ones too, in byte order."""
    folder = f"{source_dir}/src/{ENGINE_DIR}"
    try:
        names = os.listdir(folder)
    except OSError:
        return []
    return sorted(
        f"{ENGINE_DIR}/{name}"
        for name in names
        if fnmatch.fnmatchcase(name, "*.h") or fnmatch.fnmatchcase(name, "*.cpp")
    )


def constant_names(source_dir):
    """Constant names across the engine: each name's values and files, in the order met, and the
    faults of those with two values or two homes."""
    definitions = []
    for file in engine_files(source_dir):
        stripper = Stripper()
        text = "".join(" " + stripper.code(line) for line in lines_of(source_dir, file))
        for found in DEFINITION.finditer(text):
            name = found.group(1)
            value = replace_all(BLANKS, lambda m: "", found.group(3))
            value = replace_all(UV, lambda m: m.group(1) + "UvToUnits(", value)
            value = replace_all(CORR, lambda m: m.group(1) + "RSquared(", value)
            if re.search("::" + name + r"\Z", value):
                continue
            definitions.append((name, value, file))
    names = list(dict.fromkeys(name for name, _, _ in definitions))
    faults = []
    for name in names:
        mine = [(value, file) for other, value, file in definitions if other == name]
        values = list(dict.fromkeys(value for value, _ in mine))
        files = list(dict.fromkeys(file for _, file in mine))
        places = "".join(f" {value} in src/{file};" for value, file in mine)
        if len(values) > 1:
            faults.append(f"{name} holds two values:{places}\n")
        elif len(files) > 1:
            faults.append(
                f"{name} is defined in two files (define it once in a shared header):{places}\n"
            )
    return names, faults


def main():
    if len(sys.argv) != 2 or not sys.argv[1]:
        sys.stderr.write("Run as: check_engine_thresholds.py <repo>\n")
        return 2
    source_dir = sys.argv[1]
    faults = []
    for file in HELD:
        if not os.path.exists(f"{source_dir}/src/{file}"):
            faults.append(f"src/{file}: missing\n")
            continue
        faults += bare_numbers(source_dir, file)
    names, name_faults = constant_names(source_dir)
    faults += name_faults
    if faults:
        return fail(
            "Engine thresholds without a name of their own (name each level, with its unit, once):\n",
            faults,
        )
    sys.stdout.write(
        f"engine thresholds: every number named in {len(HELD)} files, "
        f"{len(names)} names of one value\n"
    )
    return 0


if __name__ == "__main__":
    sys.exit(main())
