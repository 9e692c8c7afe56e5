#!/usr/bin/env python3
"""Runs a command with its output into LOG and prints the CPU seconds (user
plus system) it took, to the millisecond; exits with the command's status.

usage: cpu_time.py LOG COMMAND [ARG...]
"""
import resource
import subprocess
import sys


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: cpu_time.py LOG COMMAND [ARG...]")
    with open(sys.argv[1], "wb") as log:
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        status = subprocess.call(sys.argv[2:], stdout=log, stderr=subprocess.STDOUT)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
    used = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    print(f"{used:.3f}")
    sys.exit(status)


if __name__ == "__main__":
    main()
