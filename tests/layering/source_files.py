# What the checks that read the source tree share: which files a tree holds, how a file's lines are
# read, and how a check reports its faults.
import os
import sys


def lines_of(data):
    """The lines of a file's bytes, read as UTF-8 (a byte of no character kept as it is, a byte order
    mark dropped) and cut at each line break, a carriage return before one dropped: a fault is named
    at the line an editor shows. A final line break ends the last line and begins none."""
    lines = data.decode("utf-8-sig", "surrogateescape").split("\n")
    if not lines[-1]:
        lines.pop()
    return [line[:-1] if line.endswith("\r") else line for line in lines]


def read_lines(path):
    """The lines of the file at `path` (lines_of); raises OSError when it cannot be read."""
    with open(path, "rb") as source:
        return lines_of(source.read())


def files_under(top, suffixes=None):
    """The files under `top` (those whose names end in one of `suffixes`, if given), relative to it
    and in byte order. A linked folder is followed unless it leads back into a folder on the way to
    it; a folder that cannot be listed holds nothing."""
    found = []

    def walk(folder, prefix, on_the_way):
        try:
            entries = list(os.scandir(folder))
        except OSError:
            return
        for entry in entries:
            if entry.is_dir():
                real = os.path.realpath(entry.path)
                if real not in on_the_way:
                    walk(entry.path, prefix + entry.name + "/", on_the_way | {real})
            elif suffixes is None or entry.name.endswith(suffixes):
                found.append(prefix + entry.name)

    walk(top, "", {os.path.realpath(top)})
    return sorted(found, key=os.fsencode)


def fail(heading, faults):
    """Writes the faults under their heading to stderr and returns the exit code of a failed check."""
    message = heading + "".join(faults)
    sys.stderr.buffer.write(message.encode("utf-8", "surrogateescape"))
    return 1
