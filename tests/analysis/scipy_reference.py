#!/usr/bin/python3
"""Reference results for the analysis tests, from scipy and numpy.

Usage: scipy_reference.py FOLDER

FOLDER/requests.txt names the signals (FOLDER/NAME.signal, one value a line) and what to
compute from them, one request a line:

  signal NAME RATE
  periodogram ID NAME WINDOW SCALING DETREND
  welch ID NAME WINDOW NPERSEG NOVERLAP SCALING DETREND
  spectrogram ID NAME WINDOW NPERSEG NOVERLAP MODE SCALING DETREND
  amplitude ID NAME WINDOW DETREND
  bandrms ID NAME WINDOW LOW HIGH TIMES
  stats ID NAME

WINDOW is scipy's name (boxcar, hann, flattop), DETREND constant or none. Each request
writes FOLDER/ID.ref: for spectra the frequencies on the first line and the values on the
second; for a spectrogram the frequencies, the segment times, then one line per segment;
for bandrms one number; for stats "rms peak peak_to_peak crest_factor kurtosis".
Exit code 2 when numpy or scipy is missing.
"""

import os
import sys

try:
    import numpy as np
    import scipy.signal
    import scipy.stats
except ImportError as error:
    sys.stderr.write(
        "the reference check needs numpy and scipy for /usr/bin/python3 "
        "(Debian packages python3-numpy and python3-scipy: run scripts/setup.sh): %s\n" % error)
    sys.exit(2)


def detrend_of(name):
    return "constant" if name == "constant" else False


def write(path, lines):
    with open(path, "w") as out:
        for line in lines:
            out.write(" ".join(repr(float(v)) for v in np.atleast_1d(line)) + "\n")


def amplitude(x, window, detrend):
    """The amplitude spectrum from numpy's real transform: a sine of amplitude A reads A."""
    if detrend == "constant":
        x = x - np.mean(x)
    w = scipy.signal.get_window(window, len(x))
    spectrum = np.abs(np.fft.rfft(x * w)) / np.sum(w)
    last = len(spectrum) if len(x) % 2 else len(spectrum) - 1
    spectrum[1:last] *= 2
    return spectrum


def band_rms(x, fs, window, low, high, times):
    """RMS of the density periodogram in [low, high] Hz, integrated `times` times."""
    f, p = scipy.signal.periodogram(x, fs=fs, window=window, scaling="density")
    band = (f >= low) & (f <= high) & (f > 0)
    integrated = p[band] / (2 * np.pi * f[band]) ** (2 * times)
    return np.sqrt(np.sum(integrated) * (f[1] - f[0]))


def main(folder):
    signals = {}
    with open(os.path.join(folder, "requests.txt")) as requests:
        for line in requests:
            words = line.split()
            if not words:
                continue
            kind = words[0]
            if kind == "signal":
                values = np.loadtxt(os.path.join(folder, words[1] + ".signal"), ndmin=1)
                signals[words[1]] = (values, float(words[2]))
                continue
            out = os.path.join(folder, words[1] + ".ref")
            x, fs = signals[words[2]]
            args = words[3:]
            if kind == "periodogram":
                f, p = scipy.signal.periodogram(x, fs=fs, window=args[0], scaling=args[1],
                                                detrend=detrend_of(args[2]))
                write(out, [f, p])
            elif kind == "welch":
                f, p = scipy.signal.welch(x, fs=fs, window=args[0], nperseg=int(args[1]),
                                          noverlap=int(args[2]), scaling=args[3],
                                          detrend=detrend_of(args[4]))
                write(out, [f, p])
            elif kind == "spectrogram":
                f, t, s = scipy.signal.spectrogram(x, fs=fs, window=args[0],
                                                   nperseg=int(args[1]), noverlap=int(args[2]),
                                                   mode=args[3], scaling=args[4],
                                                   detrend=detrend_of(args[5]))
                write(out, [f, t] + list(s.T))
            elif kind == "amplitude":
                write(out, [amplitude(x, args[0], args[1])])
            elif kind == "bandrms":
                write(out, [band_rms(x, fs, args[0], float(args[1]), float(args[2]),
                                     int(args[3]))])
            elif kind == "stats":
                rms = np.sqrt(np.mean(x ** 2))
                peak = np.max(np.abs(x))
                write(out, [[rms, peak, np.ptp(x), peak / rms,
                             scipy.stats.kurtosis(x, fisher=False)]])
            else:
                raise ValueError("unknown request: " + line)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        sys.exit(1)
    main(sys.argv[1])
