#!/usr/bin/env python3
"""Compiles one case of a compile-fail source with the project's flags (syntax only).

Usage: run_case.py <compiler> <flags file> <source> <case>
CONTROL must compile; every other case must be refused for a dropped answer.
"""
import subprocess
import sys


def main(compiler, flags_file, source, case):
    with open(flags_file, encoding='utf-8') as f:
        flags = [line.strip() for line in f if line.strip()]
    command = [compiler, '-fsyntax-only', '-D' + case] + flags + [source]
    done = subprocess.run(command, capture_output=True, text=True)
    output = done.stdout + done.stderr
    if case == 'CONTROL':
        if done.returncode != 0:
            print('the control case does not compile:\n' + output)
            return 1
        return 0
    if done.returncode == 0:
        print(case + ': the dropped answer compiled')
        return 1
    if 'ignoring return value' not in output and 'unused-result' not in output:
        print(case + ': refused, but not for the dropped answer:\n' + output)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:5]))
