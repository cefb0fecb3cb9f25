#!/usr/bin/python3
# Double-precision reference for the CalRGB and Lab conversions, written from
# the colour science they use (CIE lightness, Bradford cone space, the
# IEC 61966-2-1 sRGB matrix and encoding), independent of the engine's code.
#
# Reads lines from stdin, writes one line "R G B" (floats, 0-255) per input:
#   calrgb WX WY WZ BX BY BZ GR GG GB M0..M8 R G B   (R G B the 0-255 components)
#   lab WX WY WZ L A B
#
# CalRGB: the components are linearised by their gamma, mapped to XYZ by the
# matrix (given in PDF order, column by column), brought from the white point
# to the equal-energy white by scaling the Bradford cone responses with the
# white's X and Z, lifted by the black point, brought to D65 by scaling the
# cone responses with D65's X and Z, and encoded as sRGB.
# Lab: the CIE Lab to XYZ inverse with the given white, XYZ to linear sRGB
# with each row divided by its response to the white (so the white is
# R = G = B = 1), and a square-root output curve (255 sqrt(v)).
import math
import sys

BRADFORD = [[0.8951, 0.2664, -0.1614], [-0.7502, 1.7135, 0.0367], [0.0389, -0.0685, 1.0296]]
SRGB = [[3.2404542, -1.5371385, -0.4985314], [-0.969266, 1.8760108, 0.041556], [0.0556434, -0.2040259, 1.0572252]]


def mul(m, v):
    return [sum(m[r][c] * v[c] for c in range(3)) for r in range(3)]


def inverse(m):
    a, b, c = m[0]
    d, e, f = m[1]
    g, h, i = m[2]
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)
    return [[(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det],
            [(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det],
            [(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det]]


BRADFORD_INV = inverse(BRADFORD)


def lightness_to_y(x):
    # Inverse CIE lightness, white 1: (L+16)/116 cubed above the linear toe.
    if x < 0:
        return -lightness_to_y(-x)
    if x <= 8:
        return x / 903.2962962962963
    return ((x + 16) / 116) ** 3


def srgb_encode(v):
    if v < 0:
        return 0.0
    return min(255.0, max(0.0, (v ** (1 / 2.4) * 1.055 - 0.055) * 255))


def calrgb(p):
    white = p[0:3]
    black = p[3:6]
    gamma = p[6:9]
    m = p[9:18]
    rgb = p[18:21]
    wx = white[0] if white[0] > 0 else 1.0
    wz = white[2] if white[2] > 0 else 1.0
    lin = [(min(255, max(0, rgb[c])) / 255.0) ** gamma[c] for c in range(3)]
    xyz = [m[0 + r] * lin[0] + m[3 + r] * lin[1] + m[6 + r] * lin[2] for r in range(3)]
    cone = mul(BRADFORD, xyz)
    cone = [cone[0] / wx, cone[1], cone[2] / wz]
    xyz = mul(BRADFORD_INV, cone)
    scale = [1 / (1 - lightness_to_y(b)) for b in black]
    if any(b != 0 for b in black):
        xyz = [xyz[a] * scale[a] + 1 - scale[a] for a in range(3)]
    cone = mul(BRADFORD, xyz)
    cone = [cone[0] * 0.95047, cone[1], cone[2] * 1.08883]
    xyz = mul(BRADFORD_INV, cone)
    return [srgb_encode(v) for v in mul(SRGB, xyz)]


def lab(p):
    white = p[0:3]
    l, a, b = p[3:6]
    fy = (l + 16) / 116
    fx = fy + a / 500
    fz = fy - b / 200

    def finv(t):
        d = 6 / 29
        return t ** 3 if t > d else 3 * d * d * (t - 4 / 29)

    xyz = [finv(fx) * white[0], finv(fy) * white[1], finv(fz) * white[2]]
    out = []
    for row in SRGB:
        norm = sum(row[j] * white[j] for j in range(3))
        v = sum(row[j] * xyz[j] for j in range(3)) / norm
        out.append(0.0 if v <= 0 else min(255.0, 255 * math.sqrt(v)))
    return out


for line in sys.stdin:
    parts = line.split()
    if not parts:
        continue
    values = [float(x) for x in parts[1:]]
    rgb = calrgb(values) if parts[0] == "calrgb" else lab(values)
    print("%.6f %.6f %.6f" % tuple(rgb))
