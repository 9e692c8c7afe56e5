"""The allowed lists of the source checks: one entry a line, a path and a
name, then "#" and the reason."""
import os


def read(root, rel):
    """The (path, name) pairs listed in the file `rel` under `root`."""
    allowed = set()
    with open(os.path.join(root, rel), encoding="utf-8") as f:
        for line in f:
            words = line.split("#")[0].split()
            if len(words) >= 2:
                allowed.add((words[0], words[1]))
    return allowed


def report_stale(rel, allowed, found):
    """Prints the listed pairs that `found` no longer holds; returns how many."""
    stale = sorted(allowed - {(f[0], f[1]) for f in found})
    for path, name in stale:
        print(f"{rel}: '{path} {name}' is gone; drop it from the list")
    return len(stale)


def report(rel, allowed, found, describe):
    """Prints each found entry that `allowed` lacks, as describe(entry) says, and the
    listed pairs `found` no longer holds; returns both counts."""
    new = [f for f in found if (f[0], f[1]) not in allowed]
    for f in new:
        print(describe(f))
    return len(new), report_stale(rel, allowed, found)
