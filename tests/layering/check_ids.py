#!/usr/bin/env python3
# Fails when a command id or private message number of the registry is defined again as a constant
# anywhere else under src/: every copy must be a use of the registry's name. The registry is the
# shared platform/ids.h and each folder's *_command_ids.h, which reopen namespace cmd; a number is
# given once across all of them. Message numbers are small enough to coincide with control ids, so
# only message-typed constants count for them.
# Then fails when any other id is spelled out twice: every 16-bit number from 10000 up that a
# constant, a class constant or an enumerator spells in decimal (commands, strings, controls and
# messages are written so; masks, flags and colours in hex) is defined once, whatever the names,
# and any other constant of it names that one. Messages are numbered apart from the other ids, so
# a message and a string or control of one number are no copy of each other: as above, a message
# is a uint32_t constant or one whose name says Message or Msg, but not Cmd (a command that a
# window takes as a message still shares its number with the command's prompt string). View hints
# (hint::ViewHint constants) are a number space of their own too, counted apart from both. A
# quantity is no id: neither check counts a size_t, double or float constant, whatever its number;
# a fixed-point scale written from its factors spells no number.
# Run as: python3 check_ids.py <repo> (check_ids.cmake runs it so).
# Prints the faults on stderr and exits 1, or prints what it checked on stdout.
import functools
import os
import re
import sys

sys.dont_write_bytecode = True  # nothing of a check's own is written into the tree it checks
from source_files import files_under, read_lines  # noqa: E402

# A quantity's type, as the definitions below capture it: the words before the constant's name.
QUANTITY_TYPE = re.compile(r"(^|[^A-Za-z0-9_])(size_t|double|float)[ \t]*$")
REGISTRY = "platform/ids.h"

NAMESPACE_OPENS = re.compile(r"^namespace (cmd|msg) \{")
NAMESPACE_CLOSES = re.compile(r"^\}  // namespace")
SHARED_ID = re.compile(r"constexpr [a-z0-9_]+ (k[A-Za-z0-9]+) = (0x[0-9A-Fa-f]+|[0-9]+);")

COPY = re.compile(r"constexpr[^=(]*[ \t]k[A-Za-z0-9_]+[ \t]*=[ \t]*(0x[0-9A-Fa-f]+|[0-9]+)[ \t]*;")
COPY_NEEDS = re.compile("constexpr")
# The last definition of a line: its type, name and number.
COPY_FIELDS = re.compile(
    r".*constexpr([^=(]*[ \t])(k[A-Za-z0-9_]+)[ \t]*=[ \t]*(0x[0-9A-Fa-f]+|[0-9]+)[ \t]*;.*"
)

# Every decimal definition of a number from 10000 to 65535, registries included.
DEFINITION = re.compile(
    r"(const[a-z]*[^=(]*[ \t]|^[ \t]*|[{,][ \t]*)(k[A-Za-z0-9_]+)[ \t]*=[ \t]*"
    r"([1-9][0-9][0-9][0-9][0-9])[uUlL]*[ \t]*[;,}]"
)
DEFINITION_NEEDS = re.compile("[1-9][0-9][0-9][0-9][0-9]")
VIEW_HINT_TYPE = re.compile(r"(^|[^A-Za-z0-9_])ViewHint[ \t]*$")


class Failure(Exception):
    """A fault, or a file that cannot be read: its message ends the check."""


@functools.lru_cache(maxsize=None)
def lines_in(path):
    """A file's lines (source_files.lines_of), read once."""
    try:
        return read_lines(path)
    except OSError:
        raise Failure(f'file STRINGS file "{path}" cannot be read.\n')


def file_lines(path, pattern=None, needs=None):
    """The lines of a file (only those `pattern` finds, if given). `needs` finds what every such line
    holds, to pass over the others quickly."""
    lines = lines_in(path)
    if needs:
        lines = [line for line in lines if needs.search(line)]
    if pattern:
        lines = [line for line in lines if pattern.search(line)]
    return lines


def number_of(literal):
    """The value of a decimal or hex literal, in the signed 64-bit range numbers are read in."""
    text = literal.strip(" \t")
    if re.fullmatch(r"0[xX][0-9A-Fa-f]+", text):
        value = int(text, 16)
    elif re.fullmatch(r"[0-9]+", text):
        value = int(text)
    else:
        raise Failure(f'math cannot parse the expression: "{literal}".\n')
    if value > 2**63 - 1:
        raise Failure(
            f'math cannot evaluate the expression: "{literal}": a numeric value is out of range.\n'
        )
    return value


def registry_numbers(src, registries):
    """The numbers of the registry's command and message namespaces: name, kind and home of each."""
    numbers = {}
    for home in registries:
        in_shared = ""
        for line in file_lines(os.path.join(src, home)):
            shared = None
            opens = NAMESPACE_OPENS.search(line)
            if opens:
                in_shared = opens.group(1)
            elif NAMESPACE_CLOSES.search(line):
                in_shared = ""
            elif in_shared:
                shared = SHARED_ID.search(line)
            if not shared:
                continue
            name, value = shared.group(1), number_of(shared.group(2))
            if value in numbers:
                first, _, first_home = numbers[value]
                raise Failure(f"{home}: {name} repeats {value} of {first} in {first_home}")
            numbers[value] = (name, in_shared, home)
    return numbers


def copies(src, files, numbers, registries):
    """A line for each constant outside the registry that spells a number of it."""
    faults = ""
    for file in files:
        if file in registries:
            continue
        for line in file_lines(os.path.join(src, file), COPY, COPY_NEEDS):
            type_, name, literal = COPY_FIELDS.fullmatch(line).groups()
            if QUANTITY_TYPE.search(type_):
                continue
            value = number_of(literal)
            if value not in numbers:
                continue
            shared, kind, home = numbers[value]
            if kind == "msg" and "uint32_t" not in type_ and "Message" not in name:
                continue
            # The option tree's pop-ups and editors talk to their owners in messages of their own,
            # whose fixed numbers happen to meet the program's; they mean nothing to the program's
            # windows.
            if kind == "msg" and file.startswith("controls/optiontree/"):
                continue
            faults += f"src/{file}: {name} = {literal} copies {shared} of {home}\n"
    return faults


def definitions(src, files):
    """Where each number from 10000 up is defined in decimal, by number and kind."""
    defined = {}
    for file in files:
        for line in file_lines(os.path.join(src, file), DEFINITION, DEFINITION_NEEDS):
            type_, name, value = DEFINITION.search(line).groups()
            if int(value) > 65535 or QUANTITY_TYPE.search(type_):
                continue
            kind = "id"
            if VIEW_HINT_TYPE.search(type_):
                kind = "hint"
            elif ("uint32_t" in type_ or "Message" in name or "Msg" in name) and "Cmd" not in name:
                kind = "msg"
            defined.setdefault(f"{value}_{kind}", []).append(f"{value} {file} {name}")
    return defined


def check(repo):
    src = os.path.join(repo, "src")
    registries = [REGISTRY] + files_under(src, ("_command_ids.h",))
    numbers = registry_numbers(src, registries)
    count = len(numbers)
    if count < 10:
        raise Failure(
            f"{REGISTRY}: only {count} commands and messages found; has its layout changed?"
        )
    files = files_under(src, (".h", ".cpp"))
    faults = copies(src, files, numbers, registries)
    if faults:
        raise Failure(f"Shared ids defined again:\n{faults}")
    print(f"ids: {count} commands and messages, none copied in {len(files)} files")

    defined = definitions(src, files)
    twice = "".join(
        f"  {entry}\n" for entries in defined.values() if len(entries) > 1 for entry in entries
    )
    if twice:
        raise Failure(
            "Ids defined more than once (number, file under src/, name); define each once in its "
            f"folder's id header and name it where it is used:\n{twice}"
        )
    print(f"ids: each of {len(defined)} ids from 10000 up defined once")


def main():
    if len(sys.argv) != 2 or not sys.argv[1]:
        sys.stderr.write("Run as: python3 check_ids.py <repo>\n")
        return 2
    try:
        check(sys.argv[1])
    except Failure as failure:
        sys.stderr.buffer.write(str(failure).encode("utf-8", "surrogateescape"))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
