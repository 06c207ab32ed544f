#!/usr/bin/env python3
"""Key → visible on sway through the input helper: headless sway (as an unprivileged user when
run as root), Tappora with its helper reading a FIFO of recorded key events, and a damage watch
that copies the output through wlr-screencopy whenever it changes. For each key: the time from
writing the press into the FIFO to the first frame of the compositor whose damage lies in the
band (the top 110 rows of the 1280 × 720 output). Keys alternate between A and S, 0.8–1.2 s apart
(the band empties in between).

Usage: run.py TAPPORA DAMAGE_WATCH [KEYS]  (KEYS defaults to 40)"""

import os
import random
import statistics
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "wayland"))
from sway_session import SwaySession, events, wait_for  # noqa: E402

KEY_A, KEY_S = 30, 31


def main():
    tappora, watch_program = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    keys = int(sys.argv[3]) if len(sys.argv) > 3 else 40
    session = SwaySession()
    try:
        watch = session.start([session.stage(watch_program)])
        if watch.stdout.readline().strip() != "ready":
            sys.exit("the damage watch did not start")
        frames = []  # (ms, y of the damage's top)
        lock = threading.Lock()

        def read():
            for line in watch.stdout:
                ms, _, y, _, _ = line.split()
                with lock:
                    frames.append((float(ms), int(y)))

        threading.Thread(target=read, daemon=True).start()
        writer = session.start_tappora(tappora)
        time.sleep(2)  # window 2 settles: fonts, the first layout
        latencies = []
        for i in range(keys + 3):
            code = KEY_A if i % 2 == 0 else KEY_S
            with lock:
                frames.clear()
            sent = time.clock_gettime(time.CLOCK_MONOTONIC) * 1000
            os.write(writer, events((code, 1)))

            def shown():
                with lock:
                    return next((ms for ms, y in frames if ms >= sent and y < 110), None)

            at = wait_for("the key in the band", shown, seconds=5, pause=0.001)
            os.write(writer, events((code, 0)))
            if i >= 3:  # the first keys warm up
                latencies.append(at - sent)
            time.sleep(random.uniform(0.8, 1.2))
        latencies.sort()
        p95 = latencies[int(0.95 * (len(latencies) - 1))]
        print("key -> visible on sway, %d keys: median %.2f ms, p95 %.2f ms, min %.2f ms, max %.2f ms" % (
            len(latencies), statistics.median(latencies), p95, latencies[0], latencies[-1]))
    finally:
        session.close()


if __name__ == "__main__":
    main()
