#!/usr/bin/env python3
"""Compares two frames written by quads_probe's -shot: how many pixels
differ, by how much at most, and how many by 1 or 2 levels only."""
import sys


def main():
    a = open(sys.argv[1], "rb").read()
    b = open(sys.argv[2], "rb").read()
    if len(a) != len(b):
        sys.exit("the frames differ in size")
    pixels, worst, small = set(), 0, 0
    for i, (p, q) in enumerate(zip(a, b)):
        if p != q:
            d = abs(p - q)
            pixels.add(i // 4)
            worst = max(worst, d)
            small += d <= 2
    print(f"{len(pixels)} of {len(a) // 4} pixels differ, by up to {worst} levels "
          f"({small} channel values by 1 or 2)")


if __name__ == "__main__":
    main()
