#!/usr/bin/python3
"""Recomputes a trend database's roll-ups and zone changes from its seconds with pandas.

Usage: rollup_reference.py TREND.sqlite
Prints "ok" and exits 0 when trend_minute, trend_hour and trend_zone_change agree with
what pandas makes of trend_second; otherwise prints each difference and exits 1.
"""
import sqlite3
import sys

import numpy as np
import pandas as pd

REL = 1e-12
KEY = ["sensor_id", "axis", "t_ms"]


def roll_up(seconds, bucket_ms):
    s = seconds.copy()
    s["t_ms"] = (s["t_ms"] // bucket_ms) * bucket_ms
    groups = s.groupby(["sensor_id", "axis", "t_ms"])
    out = pd.DataFrame({
        "seconds": groups.size(),
        "velocity_seconds": groups["velocity_rms_mm_s"].count(),
        "velocity_min_mm_s": groups["velocity_rms_mm_s"].min(),
        "velocity_mean_mm_s": groups["velocity_rms_mm_s"].mean(),
        "velocity_max_mm_s": groups["velocity_rms_mm_s"].max(),
        "acc_rms_mean_g": groups["acc_rms_g"].mean(),
        "acc_rms_max_g": groups["acc_rms_g"].max(),
        "acc_peak_max_g": groups["acc_peak_g"].max(),
        # The dominant frequency of the second with the highest acceleration RMS.
        "dominant_hz": s.loc[groups["acc_rms_g"].idxmax(), ["sensor_id", "axis", "t_ms",
                                                             "dominant_hz"]]
        .set_index(KEY)["dominant_hz"],
        "zone_worst": groups["zone"].agg(lambda z: z.dropna().max() if z.notna().any() else None),
    })
    return out.reset_index()


def zone_changes(seconds):
    rows = []
    for (sensor, axis), s in seconds.sort_values("t_ms").groupby(["sensor_id", "axis"]):
        zones = s["zone"].where(s["zone"].notna(), None).tolist()
        for i in range(1, len(zones)):
            if zones[i] != zones[i - 1]:
                row = s.iloc[i]
                rows.append((sensor, int(row["t_ms"]), axis, zones[i], row["velocity_rms_mm_s"]))
    return pd.DataFrame(rows, columns=["sensor_id", "t_ms", "axis", "zone", "velocity_rms_mm_s"])


def compare(name, expected, stored, key):
    problems = []
    expected = expected.sort_values(key).reset_index(drop=True)
    stored = stored.sort_values(key).reset_index(drop=True)
    if len(expected) != len(stored):
        return [f"{name}: {len(stored)} rows stored, {len(expected)} expected"]
    for column in expected.columns:
        e = expected[column]
        g = stored[column]
        if e.dtype.kind in "fc" or g.dtype.kind in "fc":
            e = e.astype(float).to_numpy()
            g = g.astype(float).to_numpy()
            both_nan = np.isnan(e) & np.isnan(g)
            close = np.isclose(g, e, rtol=REL, atol=0) | both_nan
            bad = np.flatnonzero(~close)
        else:
            e = e.where(e.notna(), None).tolist()
            g = g.where(g.notna(), None).tolist()
            bad = [i for i in range(len(e)) if e[i] != g[i]]
        for i in list(bad)[:5]:
            problems.append(f"{name} row {stored.loc[i, key].tolist()} {column}: "
                            f"stored {g[i]!r}, expected {e[i]!r}")
    return problems


def main():
    db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
    seconds = pd.read_sql_query("SELECT * FROM trend_second", db)
    columns = ", ".join(roll_up(seconds.head(1), 60000).columns)
    problems = []
    for table, bucket in (("trend_minute", 60_000), ("trend_hour", 3_600_000)):
        stored = pd.read_sql_query(f"SELECT {columns} FROM {table}", db)
        problems += compare(table, roll_up(seconds, bucket), stored, KEY)
    stored = pd.read_sql_query(
        "SELECT sensor_id, t_ms, axis, zone, velocity_rms_mm_s FROM trend_zone_change", db)
    problems += compare("trend_zone_change", zone_changes(seconds), stored,
                        ["sensor_id", "t_ms", "axis"])
    if problems:
        print("\n".join(problems))
        return 1
    print(f"ok: {len(seconds)} seconds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
