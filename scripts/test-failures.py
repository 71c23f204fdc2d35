#!/usr/bin/python3
"""Says why a phase of scripts/test.sh failed, in a few lines, for the end
of the run's output (the whole log stays in the build folder).

    test-failures.py NAME LOG [BUILD]

NAME is the phase's name, LOG its output. With BUILD (a CTest build folder
whose last CTest run was this phase's) it names each failing test, the
assertion or crash line that says why, and the last lines of its output,
from CTest's log of the run. Without it: for a build, each failed step's
command and its first compiler or tool error lines (ninja's FAILED:
block); for a configure, CMake's first error; for anything else, the last
lines of the phase's output.
"""
import os
import re
import sys

# Lines for one phase's cause, all told (the run's end shows 22 of all the
# failed phases' lines).
BUDGET = 21
# The longest line shown; a longer one (a link command) is cut in its middle.
WIDTH = 700

STATUS = re.compile(r"^\s*\[\d+/\d+\] ")
ERROR = re.compile(r"error|Error|ERROR|undefined reference|fatal|No such file|cannot|Stop\.")


def cut(line):
    line = line.rstrip("\n")
    if len(line) <= WIDTH:
        return line
    half = WIDTH // 2
    return line[:half] + " ... " + line[-half:]


def read_lines(path):
    try:
        with open(path, errors="replace") as f:
            return f.read().splitlines()
    except OSError:
        return []


def build_cause(lines):
    """Ninja's FAILED: blocks: the step, its command, its first error lines."""
    blocks = []
    i = 0
    while i < len(lines):
        if lines[i].startswith("FAILED: "):
            block = [lines[i]]
            i += 1
            while i < len(lines) and not STATUS.match(lines[i]) and not lines[i].startswith(("FAILED: ", "ninja: ")):
                block.append(lines[i])
                i += 1
            blocks.append(block)
        else:
            i += 1
    if not blocks:
        return None
    out = []
    per = max(6, BUDGET // len(blocks))
    for n, block in enumerate(blocks):
        if len(out) + 3 > BUDGET:
            out.append("(%d more failed steps: see the whole log)" % (len(blocks) - n))
            break
        out.append(block[0])
        if len(block) > 1:
            out.append("  command: " + cut(block[1]))
        body = block[2:]
        first = next((k for k, line in enumerate(body) if ERROR.search(line)), 0)
        shown = body[first:first + per - 2]
        out.extend("  " + cut(line) for line in shown)
    return out


def configure_cause(lines):
    first = next((k for k, line in enumerate(lines) if line.startswith("CMake Error")), None)
    if first is None:
        return None
    return [cut(line) for line in lines[first:first + 12]]


def tail_cause(lines):
    return [cut(line) for line in [line for line in lines if line.strip()][-15:]]


def ctest_sections(build):
    """Each test's output in CTest's log of its last run, by name."""
    sections = {}
    lines = read_lines(os.path.join(build, "Testing", "Temporary", "LastTest.log"))
    name = None
    output = None
    for line in lines:
        m = re.match(r"^\d+/\d+ Testing: (.+)$", line)
        if m:
            name = m.group(1).strip()
            output = None
            continue
        if name and line == "Output:":
            output = []
            continue
        if output is not None:
            if line == "<end of output>":
                sections[name] = output[1:] if output and output[0].startswith("-----") else output
                output = None
            else:
                output.append(line)
    return sections


def failed_tests(build, log):
    """The failing tests of the run and how CTest saw each end."""
    names = []
    for line in read_lines(os.path.join(build, "Testing", "Temporary", "LastTestsFailed.log")):
        name = line.strip().split(":", 1)[-1]
        if name:
            names.append(name)
    how = {}
    for line in log:
        m = re.match(r"^\s*\d+/\d+ Test\s+#\d+: (\S+) \.*\s*(.*?)\s+[\d.]+ sec$", line)
        if m and m.group(2) != "Passed":
            how[m.group(1)] = m.group(2).strip("* ")
    return names, how


# What says why a test failed: an assertion, a sanitizer's report, a crash,
# a time-out, an uncaught exception, a test's own complaint.
WHY = re.compile(
    r": Failure$|: error: |ERROR: AddressSanitizer|ERROR: LeakSanitizer|WARNING: ThreadSanitizer|"
    r"runtime error: |SUMMARY: |Segmentation fault|Aborted|terminate called|Assertion .* failed|"
    r"Traceback|Error: |what\(\): |timed out|did not finish|stood still|==ERROR|Timeout|FAIL")


SUMMARY = re.compile(r"^(\[  FAILED  \]|\[  PASSED  \]|\[==========\]|\[----------\]|\[  SKIPPED \]|"
                     r"\s*\d+ FAILED TESTS?$|\s*YOU HAVE \d+ DISABLED)")


def test_cause(name, how, output, room):
    if how == "Timeout":
        how = "Timeout: still running when CTest's limit for one test ran out (a hang, or a stop that waits for ever)"
    out = ["%s: %s" % (name, how or "failed")]
    cases = []
    for line in output:
        m = re.match(r"^\[  FAILED  \] (\S+)", line)
        if m and m.group(1) not in cases and "," not in m.group(1) and not m.group(1)[0].isdigit():
            cases.append(m.group(1))
    # A case started and never finished: the one running when the program ended.
    running = None
    for line in output:
        m = re.match(r"^\[ RUN      \] (\S+)", line)
        if m:
            running = m.group(1)
        elif re.match(r"^\[ +(OK|FAILED|SKIPPED) +\] ", line):
            running = None
    if running:
        out.append("  ended inside the case " + running)
    if cases:
        out.append("  failing cases: " + ", ".join(cases[:6]) + (" and %d more" % (len(cases) - 6) if len(cases) > 6 else ""))
    why = next((k for k, line in enumerate(output) if WHY.search(line)), None)
    if why is not None:
        shown = []
        for line in output[why + 1:why + 8]:
            if line.startswith("[") or not line.strip():
                break
            shown.append(line)
        out.extend("  " + cut(line) for line in [output[why]] + shown[:5])
    # The last lines before the test framework's closing summary.
    body = [line for line in output if line.strip()]
    while body and SUMMARY.match(body[-1]):
        body.pop()
    last = [line for line in body[-3:] if "  " + cut(line) not in out]
    if last:
        out.append("  last lines of its output:")
        out.extend("    " + cut(line) for line in last)
    return out[:room]


def tests_cause(build, log):
    names, how = failed_tests(build, log)
    for name in how:
        if name not in names:
            names.append(name)
    if not names:
        return None
    sections = ctest_sections(build)
    out = []
    detailed = names[:4]
    room = max(5, (BUDGET - 1) // len(detailed))
    for name in detailed:
        out.extend(test_cause(name, how.get(name), sections.get(name, []), room))
    if len(names) > len(detailed):
        out.append("also failed: " + ", ".join(names[len(detailed):]))
    return out


def main():
    if len(sys.argv) not in (3, 4):
        sys.stderr.write(__doc__)
        return 2
    name, log_path = sys.argv[1], sys.argv[2]
    log = read_lines(log_path)
    cause = None
    if len(sys.argv) == 4:
        cause = tests_cause(sys.argv[3], log)
    if cause is None:
        cause = build_cause(log) or configure_cause(log) or tail_cause(log)
    print("-- why %s failed (its whole output: %s)" % (name, log_path))
    for line in cause:
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
