"""Reads a recording with pandas, the independent reference of the recording reader.

usage: pandas_reference.py RECORDING OUT

Writes OUT as raw float64, one row of 23 numbers per recording row: the 22 numeric fields
as pandas read them, then the time stamp as milliseconds from 1970-01-01 00:00 of the
written clock (no time zone). Prints the row count.
"""
import re
import sys
from datetime import datetime

import numpy
import pandas

STAMP = re.compile(r"^(\d+)-(\d+)-(\d+) (\d+):(\d+):(\d+)'(\d+) ?$")
EPOCH = datetime(1970, 1, 1)


def stamp_ms(text):
    match = STAMP.match(text)
    if not match:
        raise ValueError("not a time stamp: %r" % text)
    y, mo, d, h, mi, s, ms = (int(g) for g in match.groups())
    return (datetime(y, mo, d, h, mi, s) - EPOCH).total_seconds() * 1000 + ms


def main():
    frame = pandas.read_csv(sys.argv[1], engine="c")
    numbers = frame.iloc[:, :22].to_numpy(dtype=numpy.float64)
    stamps = numpy.array([stamp_ms(t) for t in frame.iloc[:, 22]], dtype=numpy.float64)
    table = numpy.column_stack([numbers, stamps])
    table.astype(numpy.float64).tofile(sys.argv[2])
    print(len(frame))


if __name__ == "__main__":
    main()
