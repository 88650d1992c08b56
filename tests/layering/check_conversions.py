#!/usr/bin/env python3
# Fails on a hand-written conversion between milliseconds and samples anywhere in src/: a statement
# that multiplies or divides by a thousand (1000, 0.001, 1e3, 1e-3, kMsPerSecond) and multiplies or
# divides by a sample rate, in any order (`t * rate / 1000`, `s / fs * 1000`, `0.001 * t * 125`).
# A sample rate is an operand named as one (`rate`, `sample_rate_`, `GetSampleRate()`, `kRateHz`,
# `fs`, `hz`, `samples_per_second`), a local taken from one under any other name
# (`const int r = doc.GetSampleRate()`), or a literal rate the recorders and reference databases
# sample at (125, 128, 200, 250, 256, 360, 500 Hz; a rate of 1000 cannot be told from a second
# factor of a thousand, as in rounding to whole seconds, and is not looked for). A position
# converts through ToSamples / ToMillis (document/sample_time.h), a duration through
# DurationSamples / DurationMs, so that a time goes to the same sample on every screen, page, export
# and analysis. Comments, strings and rates that are no sample rates (a heart rate) do not count.
# Run as: python3 check_conversions.py <repo> (check_conversions.cmake runs it so).
# Prints the faults on stderr and exits 1, or prints what it checked on stdout.
#
# A file is read as UTF-8 (a byte of no character kept as it is) and cut at its line breaks, so
# that a fault is named at the line an editor shows.
import os
import re
import sys

sys.dont_write_bytecode = True  # nothing of a check's own is written into the tree it checks
from source_files import fail, files_under, lines_of  # noqa: E402

# The homes of the conversion, where it is written out once.
HOMES = (
    # The one pair for the program.
    "document/sample_time.h",
    # The engine's integer counterpart at its fixed 125 Hz, usable in its constant expressions.
    "analysis/engine/engine_math.h",
)

IDENT = r"[A-Za-z_][A-Za-z0-9_]*"
CHAIN = rf"{IDENT}((\.|->|::){IDENT})*(\(\))?"
NUMBER = r"[0-9][0-9.]*([eE][-+]?[0-9]+)?[fFlLuU]*"
# A cast or a conversion to double around an operand does not hide it.
CAST = r"((static_cast<[^>]*>|double|float|int64_t|int32_t|int)[ \t]*\()?"
# Operands right after a * or /, and right before one.
AFTER_OPERATOR = rf"[*/][ \t(]*{CAST}[ \t(]*({CHAIN}|{NUMBER})"
BEFORE_OPERATOR = rf"(^|[^A-Za-z0-9_.>:])({CHAIN}|{NUMBER})[ \t)]*[*/]"
AFTER = re.compile(AFTER_OPERATOR)
BEFORE = re.compile(BEFORE_OPERATOR)
CHAIN_ANYWHERE = re.compile(CHAIN)

THOUSAND_NUMBER = re.compile(r"^(1000(\.0*)?|0?\.0010*|1(\.0*)?[eE]([+]?3|-3))[fFlLuU]*$")
THOUSAND_NAME = re.compile(r"^k?([Mm]s|[Mm]illi(second)?s)_?[Pp]er_?[Ss]ec(ond)?$")
RATE_NUMBER = re.compile(r"^(125|128|200|250|256|360|500)(\.0*)?[fFlLuU]*$")
# The last part of an operand's name.
RATE_NAME = re.compile(
    r"(^|_)[Rr]ate([A-Z0-9_]|$)|[a-z0-9]Rate([A-Z0-9_]|$)|(^|_)RATE(_|$)"
    r"|^(k|m_)?[Ff][Ss]_?$|(^|_)fs_?$|^(k|m_)?[Hh]z_?$|(^|_)hz_?$|[Ss]amples_?[Pp]er_?[Ss]ec"
)
NOT_SAMPLE_RATE = re.compile(
    r"[Hh]eart_?[Rr]ate|HEART_?RATE|[Bb]aud|[Bb]it_?[Rr]ate|[Ff]rame_?[Rr]ate|[Rr]efresh_?[Rr]ate"
)
CALL = re.compile(r"\(\)$")
QUALIFIERS = re.compile(r"^.*(\.|->|::)")

# Most files hold no thousand at all; reading them statement by statement is the slow part.
ANY_THOUSAND = re.compile(r"1000|\.001|1e-?3|[Pp]er_?[Ss]ec")
# Locals and members that hold a sample rate under a name of their own: `r = GetSampleRate()`,
# `per_second{static_cast<int>(rate)}`, taken whole and not computed from it.
ALIAS = re.compile(rf"({IDENT})[ \t]*(=|\{{)([^=*/][^*/]*)$")

ACCESS_LABEL = re.compile(r"^[ \t]*(public|private|protected)[ \t]*:")
ESCAPE = re.compile(r"\\.")
DIGIT_SEPARATOR = re.compile(r"([0-9])'([0-9])")
STRING = re.compile(r'"[^"]*"')
CHARACTER = re.compile(r"'[^']*'")
BLOCK_COMMENT = re.compile(r"/\*([^*]|\*+[^*/])*\*+/")
LINE_COMMENT = re.compile(r"//.*$")
# A braced initialiser is part of its statement: int64_t{x} reads as int64_t(x).
BRACED = re.compile(r"([A-Za-z0-9_>])\{([^{}]*)\}")
STATEMENT_END = re.compile(r"[;{}]")
# Blanks only: a space beyond ASCII is text.
SPACE = " \t\n\v\f\r"


def find_all(pattern, text):
    """The matches, each search starting afresh where the last one ended, so that a ^ matches there
    too: in `a*b*c`, b stands before a * as well as a."""
    found = []
    base = 0
    while True:
        match = pattern.search(text[base:])
        if not match or not match.end():
            return found
        found.append(match.group(0))
        base += match.end()


def strip_all(pattern, text):
    """The text without the matches of a pattern anchored at its start, taken off again and again
    (`public: private:` goes whole)."""
    while True:
        match = pattern.search(text)
        if not match or not match.end():
            return text
        text = text[match.end() :]


def is_blank(text):
    return not text.strip(" \t")


def statements_of(data):
    """The code of a file as statements: each (line, text), the text of one statement (up to the
    next ; { or }) without comments, strings and character literals, starting on that line."""
    statements = []
    pending = ""
    pending_line = 0
    in_comment = False
    for number, code in enumerate(lines_of(data), 1):
        if in_comment:
            end = code.find("*/")
            if end == -1:
                continue
            code = code[end + 2 :]
            in_comment = False
        if ":" in code:
            code = strip_all(ACCESS_LABEL, code)
        if code.lstrip(" \t").startswith("#"):
            continue
        if "\\" in code:
            code = ESCAPE.sub("", code.replace("\\\\", ""))
        if "'" in code:
            code = DIGIT_SEPARATOR.sub(r"\1\2", code)
            code = DIGIT_SEPARATOR.sub(r"\1\2", code)
        if '"' in code:
            code = STRING.sub('""', code)
        if "'" in code:
            code = CHARACTER.sub("' '", code)
        if "/" in code:
            code = BLOCK_COMMENT.sub(" ", code)
            code = LINE_COMMENT.sub("", code)
            start = code.find("/*")
            if start != -1:
                code = code[:start]
                in_comment = True
        if "{" in code:
            code = BRACED.sub(r"\1(\2)", code)
        # An index reads as parentheses: its operand stands beside the * or / all the same.
        code = code.replace("[", "(").replace("]", ")")
        parts = STATEMENT_END.split(code) if code else []
        for index, part in enumerate(parts, 1):
            if is_blank(pending):
                pending_line = number
            pending += " " + part
            if index < len(parts):
                if not is_blank(pending):
                    statements.append((pending_line, pending))
                pending = ""
    if not is_blank(pending):
        statements.append((pending_line, pending))
    return statements


def kind_of(operand, aliases):
    """Whether an operand (a number or a name) is a thousand, a sample rate, or neither."""
    name = strip_all(QUALIFIERS, CALL.sub("", operand))
    if THOUSAND_NUMBER.search(operand) or THOUSAND_NAME.search(name):
        return "thousand"
    if RATE_NUMBER.search(operand):
        return "rate"
    if RATE_NAME.search(name) and not NOT_SAMPLE_RATE.search(operand):
        return "rate"
    if name and name in aliases:
        return "rate"
    return ""


def operand_in(pattern, group, match):
    """The operand in a match, read from the match alone."""
    whole = pattern.fullmatch(match)
    return whole.group(group) if whole else match


def operands_of(text):
    """The operands of the multiplications and divisions of a statement."""
    found = [operand_in(AFTER, 3, match) for match in find_all(AFTER, text)]
    found += [operand_in(BEFORE, 2, match) for match in find_all(BEFORE, text)]
    return found


def main(argv):
    if len(argv) != 2 or not argv[1]:
        sys.stderr.write("Run as: python3 check_conversions.py <repo>\n")
        return 2
    src = argv[1] + "/src"
    faults = []
    checked = 0
    # Files are named relative to SOURCE_DIR/src, which only an absolute SOURCE_DIR is.
    for file in files_under(src, (".cpp", ".h")) if os.path.isabs(src) else []:
        if file in HOMES:
            continue
        checked += 1
        path = f"{src}/{file}"
        try:
            with open(path, "rb") as stream:
                data = stream.read()
        except OSError as error:
            sys.stderr.write(f"check_conversions: src/{file} cannot be read: {error}\n")
            return 1
        if not ANY_THOUSAND.search(data.decode("latin-1")):
            continue
        statements = statements_of(data)
        aliases = []
        for line, text in statements:
            match = ALIAS.search(f"{line}|{text}")
            if match:
                for name in find_all(CHAIN_ANYWHERE, match.group(3)):
                    if kind_of(name, ()) == "rate":
                        aliases.append(match.group(1))
                        break
        for line, text in statements:
            if "*" not in text and "/" not in text:
                continue
            kinds = [kind_of(operand, aliases) for operand in operands_of(text)]
            if "thousand" in kinds and "rate" in kinds:
                faults.append(f"src/{file}:{line}: {text.strip(SPACE)}\n")
    if faults:
        return fail(
            "Hand-written conversions between ms and samples (use ToSamples / ToMillis for "
            "a position, DurationSamples / DurationMs for a duration):\n",
            faults,
        )
    sys.stdout.write(f"conversions: none written by hand in {checked} files\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
