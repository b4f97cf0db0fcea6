#!/usr/bin/python3
"""The RMS vibration velocity of a sine of acceleration, by numerical integration.

usage: velocity_reference.py FREQ_HZ AMPL_G [FREQ_HZ AMPL_G ...]
Prints one velocity in m/s per pair: the acceleration is sampled over whole periods,
integrated with the trapezoidal rule, its mean (the integration constant) removed, and
the RMS taken. Independent of the simulator's closed form.
"""
import sys

import numpy as np

STANDARD_GRAVITY = 9.80665  # m/s² per g
PERIODS = 10
SAMPLES_PER_PERIOD = 2000


def rms_velocity(frequency, amplitude):
    count = PERIODS * SAMPLES_PER_PERIOD
    step = 1.0 / (frequency * SAMPLES_PER_PERIOD)
    time = np.arange(count + 1) * step
    acceleration = amplitude * STANDARD_GRAVITY * np.sin(2 * np.pi * frequency * time)
    velocity = np.concatenate(
        ([0.0], np.cumsum((acceleration[1:] + acceleration[:-1]) * step / 2)))[:count]
    velocity -= velocity.mean()
    return float(np.sqrt(np.mean(velocity**2)))


def main(arguments):
    values = [float(text) for text in arguments]
    if not values or len(values) % 2:
        sys.exit(__doc__)
    for frequency, amplitude in zip(values[0::2], values[1::2]):
        print(repr(rms_velocity(frequency, amplitude)))


if __name__ == "__main__":
    main(sys.argv[1:])
