# SPDX-License-Identifier: MIT
"""One whole game of the real program under valgrind memcheck, on the end-to-end harness.

Start, a countdown, a few clicks, the name prompt answered, then Alt+G E and Yes. Passes when
memcheck reports no error and no definite leak (Qt's and the X libraries' own leaks are in
valgrind.supp); a definite leak or an error with our code in its stack fails the test.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from harness import (BUTTON_RECT, EXIT_TITLE, PROMPT_TITLE, Session, TestFailure, check,  # noqa: E402
                     wait_until)

NAME = "Valgrind"
CLICKS = 5
ERROR_STATUS = 97


class ValgrindSession(Session):
    """The harness's session with the program started under memcheck."""

    def __init__(self, opts, valgrind_argv):
        super().__init__(opts, "valgrind")
        self.valgrind_argv = valgrind_argv

    def start(self):
        self.program_log = os.path.join(self.tmp, "zndr.log")
        self.valgrind_log = os.path.join(self.tmp, "memcheck.log")
        binary = os.path.join(self.bin, "zndr")
        self.program = self.spawn(self.valgrind_argv + [f"--log-file={self.valgrind_log}", binary],
                                  env=self.program_env(), cwd=self.tmp,
                                  stdout=open(self.program_log, "wb"), stderr=subprocess.STDOUT)
        self.window = self.find_window("^Zandor$", timeout=120)
        self.geometry()
        return self.window


def play(s):
    s.activate(s.window)
    # Give the window's first paint time under the slow-down.
    time.sleep(2)
    s.key("alt+g")
    time.sleep(2)
    s.key("g")
    time.sleep(5)  # countdown: three ticks, then play
    bx, by, bw, bh = BUTTON_RECT
    x, y = s.to_root(bx + bw // 2, by + bh // 2)
    s.run(["xdotool", "mousemove", str(x), str(y)])
    for _ in range(CLICKS):
        s.run(["xdotool", "click", "1"])
        time.sleep(0.2)
    prompt = s.find_window(f"^{PROMPT_TITLE}$", timeout=60)
    s.activate(prompt)
    s.type_text(NAME)
    s.key("Return")
    wait_until(lambda: s.stored().get("Rnk(1)") == NAME, 30, what="the record in Velmora.ini")
    check(s.stored().get("Rec(1)", "0").isdigit() and int(s.stored()["Rec(1)"]) > 0,
          f"stored {s.stored()}")

    s.activate(s.window)
    time.sleep(1)
    # The menu opens slowly under memcheck: the item's key must wait for it.
    s.key("alt+g")
    time.sleep(2)
    s.key("e")
    box = s.find_window("^" + re.escape(EXIT_TITLE) + "$", timeout=30)
    time.sleep(2)  # painted and taking keys
    s.activate(box)
    s.key("y")
    try:
        # memcheck's leak search at the end takes a while.
        return s.program.wait(timeout=150)
    except Exception:
        raise TestFailure("the program did not end within 150 s of Yes")


ALLOCATORS = re.compile(r"\b(malloc|calloc|realloc|memalign|posix_memalign|operator new|operator new\[\]|"
                        r"__writev|writev|memcpy|memmove|strlen|__libc_\w+)\b")


def our_sources():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    names = set()
    for folder in ("game", "records", "platform", "vlver", "tools"):
        for _, _, files in os.walk(os.path.join(root, folder)):
            names.update(f for f in files if f.endswith((".cpp", ".h")))
    return names


def ours(record, sources):
    """True when the first frame past the allocator or system call is our own code: the
    report is then about what our code did, not about a library called from it."""
    for frame in re.findall(r"(?:at|by) 0x[0-9A-F]+: (.*)", record):
        if ALLOCATORS.search(frame.split("(")[0]):
            continue
        where = re.search(r"\(([^():]+):\d+\)$", frame)
        return bool(where and where.group(1) in sources)
    return False


def reports(log):
    """The error and definite-leak records of a memcheck log."""
    found = []
    for record in re.split(r"\n==\d+== \n", log):
        lines = [l for l in record.splitlines() if l.startswith("==")]
        if not lines:
            continue
        head = lines[0]
        if "definitely lost" in head or re.search(r"Invalid |uninitialised|Mismatched|overlap|Syscall param", head):
            found.append("\n".join(lines))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True, help="folder of the built program")
    parser.add_argument("--injector", required=True, help="the xinject program")
    parser.add_argument("--out", default=os.path.join(tempfile.gettempdir(), "zndr-valgrind-out"),
                        help="folder for screenshots")
    parser.add_argument("--valgrind", default="valgrind")
    parser.add_argument("--suppressions", required=True)
    opts = parser.parse_args()
    argv = [opts.valgrind, "--tool=memcheck", f"--error-exitcode={ERROR_STATUS}", "--leak-check=full",
            "--errors-for-leak-kinds=definite", "--show-leak-kinds=definite", "--num-callers=40",
            f"--suppressions={opts.suppressions}"]
    try:
        with ValgrindSession(opts, argv) as s:
            status = play(s)
            with open(s.valgrind_log, errors="replace") as f:
                log = f.read()
            os.makedirs(opts.out, exist_ok=True)
            kept = os.path.join(opts.out, "memcheck.log")
            with open(kept, "w") as f:
                f.write(log)
            print("\n".join(re.findall(r"ERROR SUMMARY: .*|definitely lost: .*", log)), flush=True)
            sources = our_sources()
            found = reports(log)
            mine = [r for r in found if ours(r, sources)]
            for record in mine:
                print("--- our code ---\n" + record, flush=True)
            if status != 0 and not mine:
                for record in found:
                    print("--- library (add to valgrind.supp if it is not ours) ---\n" + record, flush=True)
            print(f"memcheck log: {kept}", flush=True)
            check(not mine, f"{len(mine)} memcheck report(s) about our own code")
            check(status == 0, f"the program ended with status {status} (memcheck reports: {ERROR_STATUS})")
    except TestFailure as e:
        print(f"FAIL valgrind_game: {e}", flush=True)
        return 1
    print("PASS valgrind_game", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
