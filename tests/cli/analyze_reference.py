"""Checks the JSON of `velmora-cli analyze --json` against the same recording read with
pandas and measured with numpy and scipy, and against the sines the simulator sent.

    analyze_reference.py ANALYZE_JSON RECORDING_CSV FROM TO SINES_JSON

SINES_JSON: {"rate": 200, "segment": 1024, "sines": [[12.5, 0.04], [25, 0.03], [40, 0.03]],
"profile": [1.4, 2.8, 4.5]}. Prints what disagrees and exits 1; exits 0 when all agree.
"""
import json
import math
import sys

import numpy as np
import pandas as pd
from scipy import stats

STABLE_KEYS = ["file", "from_s", "to_s", "rate_hz", "rows", "bad_rows", "axes"]
AXIS_KEYS = ["rms", "peak", "peak_to_peak", "crest_factor", "kurtosis", "velocity_rms_mm_s",
             "zone", "peaks"]

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def close(value, reference, relative, text):
    check(value is not None and abs(value - reference) <= relative * abs(reference),
          f"{text}: {value} against {reference}")


with open(sys.argv[1], encoding="utf-8") as f:
    result = json.load(f)  # the json module is the parser under test
path, start, end = sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
plan = json.loads(sys.argv[5])

for key in STABLE_KEYS:
    check(key in result, f"key {key} missing")
check(list(result["axes"].keys()) == ["X", "Y", "Z"], f"axes {list(result['axes'].keys())}")

table = pd.read_csv(path, engine="c")
# "2026-12-15 20:45:54'7 ": the milliseconds after the apostrophe, without leading zeros.
whole, millis = table["Time"].str.strip().str.split("'", expand=True).T.values
stamps = pd.to_datetime(pd.Series(whole), format="%Y-%m-%d %H:%M:%S") + pd.to_timedelta(
    pd.Series(millis).astype(int), unit="ms")
seconds = (stamps - stamps.iloc[0]).dt.total_seconds().to_numpy()
chosen = (seconds >= start) & (seconds <= end)
check(result["rows"] == int(chosen.sum()), f"rows {result['rows']} against {int(chosen.sum())}")
check(result["bad_rows"] == 0, f"bad_rows {result['bad_rows']}")
check(result["rate_hz"] == plan["rate"], f"rate_hz {result['rate_hz']}")
check(result["from_s"] == start and result["to_s"] == end,
      f"from_s {result['from_s']} to_s {result['to_s']} against {start} {end}")

bin_width = plan["rate"] / plan["segment"]
low, high = 10.0, min(1000.0, plan["rate"] / 2)
for axis, name in enumerate("XYZ"):
    figures = result["axes"][name]
    for key in AXIS_KEYS:
        check(key in figures, f"{name}: key {key} missing")
    x = table[f"{name.lower()}Acc(g)"].to_numpy()[chosen]
    vibration = x - x.mean()
    rms = math.sqrt(np.mean(vibration ** 2))
    peak = np.max(np.abs(vibration))
    close(figures["rms"], rms, 1e-9, f"{name} rms")
    close(figures["peak"], peak, 1e-9, f"{name} peak")
    close(figures["peak_to_peak"], np.max(x) - np.min(x), 1e-9, f"{name} peak_to_peak")
    close(figures["crest_factor"], peak / rms, 1e-9, f"{name} crest_factor")
    close(figures["kurtosis"], stats.kurtosis(vibration, fisher=False), 1e-9, f"{name} kurtosis")

    frequency, amplitude = plan["sines"][axis]
    strongest = figures["peaks"][0]
    check(abs(strongest["frequency_hz"] - frequency) <= bin_width,
          f"{name} peak at {strongest['frequency_hz']} Hz, the sine at {frequency} Hz")
    # The peak's amplitude is corrected for the window's scalloping loss.
    close(strongest["amplitude"], amplitude, 0.02, f"{name} peak amplitude")
    check(len(figures["peaks"]) <= 10, f"{name}: {len(figures['peaks'])} peaks")
    amplitudes = [p["amplitude"] for p in figures["peaks"]]
    check(amplitudes == sorted(amplitudes, reverse=True), f"{name} peaks not highest first")

    # A sine of a g at f Hz has the velocity RMS 9806.65 a / (2 pi f) / sqrt 2 mm/s.
    velocity = 9806.65 * amplitude / (2 * math.pi * frequency) / math.sqrt(2)
    close(figures["velocity_rms_mm_s"], velocity, 0.03, f"{name} velocity_rms_mm_s")
    bounds = plan["profile"]
    zone = "ABCD"[sum(velocity > b for b in bounds)]
    check(figures["zone"] == zone, f"{name} zone {figures['zone']} against {zone}")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
