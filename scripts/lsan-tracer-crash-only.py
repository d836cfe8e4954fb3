#!/usr/bin/env python3
"""Exit 0 when every test that failed in the last ctest run of a build failed
only because LeakSanitizer's own tracer crashed at exit, after all its test
functions had passed; exit 1 otherwise.

The tracer (the helper task that stops the process's threads to scan them for
leaks) now and then dies of a segmentation fault in Debian 12's sanitizer
runtime. It is a fault of the runtime, not of the program, and it says
nothing about leaks; such a test is run again rather than failing the run.
Any other failure, a failed test function included, is a real one."""
import re
import sys
from pathlib import Path

build = Path(sys.argv[1])
temporary = build / "Testing" / "Temporary"
failures = temporary / "LastTestsFailed.log"
if not failures.exists():
    sys.exit(1)
failed = [line.split(":", 1)[1].strip() for line in failures.read_text().splitlines() if ":" in line]
log = (temporary / "LastTest.log").read_text(errors="replace")
if not failed:
    sys.exit(1)
for name in failed:
    block = re.search(r"^\d+/\d+ Testing: " + re.escape(name) + r"\n(.*?)^\"" + re.escape(name) + r"\" end time",
                      log, re.S | re.M)
    if not block:
        sys.exit(1)
    text = block.group(1)
    totals = re.findall(r"^Totals: \d+ passed, (\d+) failed", text, re.M)
    if not ("Tracer caught signal" in text and "LeakSanitizer has encountered a fatal error" in text
            and totals and all(count == "0" for count in totals)):
        sys.exit(1)
    print(f"{name}: every test passed; LeakSanitizer's tracer crashed at exit: run again")
sys.exit(0)
