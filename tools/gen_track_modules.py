#!/usr/bin/env python3
"""Writes the road module templates into assets/track/.

Each template is described as a chain of straights and arcs along its centre line plus a width
profile; everything in the JSON (centre line, edges, road mesh, gem spots) is derived from that, so
the pieces always agree with each other. Run it again after changing a template:

    python3 tools/gen_track_modules.py [output folder]

Module coordinates: entered at the origin heading +y; every module leaves heading +y (Straight),
-x (Left) or +x (Right) with the same road width it was entered with, so any two modules join.
"edges" holds the left edge first and the right edge second, each running from the entry line to
the exit line; the start module adds a third edge across its entry that closes the road behind the
ball.
"""

import json
import math
import os
import sys

WIDTH = 2.6            # road width at every entry and exit
STEP = 0.25            # centre-line spacing
EXIT_OVERLAP = 0.02    # the road surface runs this far past the exit to hide the seam
MIN_WIDTH = 1.7
MIN_RADIUS = 2.6       # the ball's tightest circle is ~1.43; keep curves comfortably wider
GATE_CLEARANCE = 1.2   # no gem this close to the entry, where the gate stands
GEM_EDGE_CLEARANCE = 0.5
MAX_LENGTH = 11.0


def straight(length):
    return ("S", float(length))


def arc(radius, degrees):
    """A circular arc; positive degrees turn left, negative right."""
    return ("A", float(radius), float(degrees))


def narrowing(start, end, ramp, minimum):
    """Width profile: full width, eased down to `minimum` between start and end, back to full."""
    def width(s):
        if s <= start or s >= end:
            return WIDTH
        if s < start + ramp:
            t = (s - start) / ramp
        elif s > end - ramp:
            t = (end - s) / ramp
        else:
            t = 1.0
        eased = 0.5 - 0.5 * math.cos(math.pi * t)
        return WIDTH - (WIDTH - minimum) * eased
    width.minimum = minimum
    return width


def full_width(_s):
    return WIDTH


full_width.minimum = WIDTH


def heading(phi):
    return (-math.sin(phi), math.cos(phi))


def left_normal(phi):
    return (-math.cos(phi), -math.sin(phi))


def sample_path(segments):
    """Samples (s, point, phi) along the centre line, every segment split into <= STEP pieces."""
    samples = [(0.0, (0.0, 0.0), 0.0)]
    s, p, phi = 0.0, (0.0, 0.0), 0.0
    for seg in segments:
        if seg[0] == "S":
            length = seg[1]
            count = max(1, math.ceil(length / STEP - 1e-9))
            h = heading(phi)
            for i in range(1, count + 1):
                d = length * i / count
                samples.append((s + d, (p[0] + h[0] * d, p[1] + h[1] * d), phi))
            p = samples[-1][1]
            s += length
        else:
            radius, degrees = seg[1], seg[2]
            if radius < MIN_RADIUS:
                raise ValueError(f"arc radius {radius} is tighter than {MIN_RADIUS}")
            sweep = math.radians(degrees)
            length = abs(sweep) * radius
            side = 1.0 if sweep > 0 else -1.0
            n = left_normal(phi)
            centre = (p[0] + side * n[0] * radius, p[1] + side * n[1] * radius)
            count = max(1, math.ceil(length / STEP - 1e-9))
            for i in range(1, count + 1):
                a = phi + sweep * i / count
                na = left_normal(a)
                point = (centre[0] - side * na[0] * radius, centre[1] - side * na[1] * radius)
                samples.append((s + length * i / count, point, a))
            p = samples[-1][1]
            phi += sweep
            s += length
    return samples


def r4(v):
    return round(v + 0.0, 4) + 0.0


def pt(p):
    return [r4(p[0]), r4(p[1])]


def distance_to_polyline(q, line):
    best = float("inf")
    for a, b in zip(line, line[1:]):
        ab = (b[0] - a[0], b[1] - a[1])
        aq = (q[0] - a[0], q[1] - a[1])
        denom = ab[0] * ab[0] + ab[1] * ab[1]
        t = 0.0 if denom == 0 else max(0.0, min(1.0, (aq[0] * ab[0] + aq[1] * ab[1]) / denom))
        c = (a[0] + ab[0] * t, a[1] + ab[1] * t)
        best = min(best, math.hypot(q[0] - c[0], q[1] - c[1]))
    return best


def build(name, direction, segments, width=full_width, gems=None, marker=None, closed_back=False):
    samples = sample_path(segments)
    total = samples[-1][0]
    if total > MAX_LENGTH:
        raise ValueError(f"{name}: {total:.2f} units long, keep it under {MAX_LENGTH}")
    end_s, end_p, end_phi = samples[-1]
    expected_phi = {"Straight": 0.0, "Left": math.pi / 2, "Right": -math.pi / 2}[direction]
    if abs(end_phi - expected_phi) > 1e-6:
        raise ValueError(f"{name}: leaves at {math.degrees(end_phi):.1f} degrees, not {direction}")
    if abs(width(0.0) - WIDTH) > 1e-9 or abs(width(end_s) - WIDTH) > 1e-9:
        raise ValueError(f"{name}: entry and exit must be {WIDTH} wide")

    center = [pt(p) for _, p, _ in samples]
    left, right = [], []
    for s, p, phi in samples:
        n = left_normal(phi)
        half = width(s) / 2
        left.append((p[0] + n[0] * half, p[1] + n[1] * half))
        right.append((p[0] - n[0] * half, p[1] - n[1] * half))

    h = heading(end_phi)
    n = left_normal(end_phi)
    over = (end_p[0] + h[0] * EXIT_OVERLAP, end_p[1] + h[1] * EXIT_OVERLAP)
    road_left = left + [(over[0] + n[0] * WIDTH / 2, over[1] + n[1] * WIDTH / 2)]
    road_right = right + [(over[0] - n[0] * WIDTH / 2, over[1] - n[1] * WIDTH / 2)]
    vertices, indices = [], []
    for i, (a, b) in enumerate(zip(road_left, road_right)):
        vertices += [pt(a), pt(b)]
        if i > 0:
            l0, r0, l1, r1 = 2 * i - 2, 2 * i - 1, 2 * i, 2 * i + 1
            indices += [l0, r0, l1, r0, r1, l1]

    edges = [[pt(p) for p in left], [pt(p) for p in right]]
    if closed_back:
        edges.append([pt(left[0]), pt(right[0])])

    # Gem spots: (fraction of the length, fraction of the usable half width, left positive).
    spots = gems or [(0.35, 0.0), (0.55, 0.6), (0.75, -0.6), (0.9, 0.0)]
    gem_positions = []
    for fraction, lateral in spots:
        s_gem = max(GATE_CLEARANCE + 0.4, fraction * total)
        k = min(range(len(samples)), key=lambda i: abs(samples[i][0] - s_gem))
        s, p, phi = samples[k]
        n = left_normal(phi)
        usable = width(s) / 2 - GEM_EDGE_CLEARANCE - 0.1
        offset = lateral * max(0.0, usable)
        gem = (p[0] + n[0] * offset, p[1] + n[1] * offset)
        if math.hypot(*gem) < GATE_CLEARANCE:
            raise ValueError(f"{name}: gem at {gem} is too close to the gate")
        for edge in edges:
            if distance_to_polyline(gem, edge) < GEM_EDGE_CLEARANCE:
                raise ValueError(f"{name}: gem at {gem} is too close to an edge")
        gem_positions.append(pt(gem))
    if not 3 <= len(gem_positions) <= 6:
        raise ValueError(f"{name}: needs 3 to 6 gem spots")

    module = {
        "name": name,
        "Direction": direction,
        "EndX": r4(end_p[0]),
        "EndY": r4(end_p[1]),
        "GemPositions": gem_positions,
        "width": WIDTH,
        "minWidth": r4(width.minimum),
        "length": r4(total),
        "centerLine": center,
        "edges": edges,
        "road": {"vertices": vertices, "indices": indices},
    }
    if marker:
        tag, y, depth = marker
        module["markers"] = [{"tag": tag, "center": [0.0, y], "size": [WIDTH, depth]}]
    return module


def templates():
    """In laying order: start, finish, the plain straight, then the pool by rising difficulty."""
    return [
        build("start", "Straight", [straight(6.0)], marker=("Start", 3.5, 0.3), closed_back=True,
              gems=[(0.5, 0.0), (0.7, 0.5), (0.85, -0.5)]),
        build("finish", "Straight", [straight(6.0)], marker=("Finish", 4.5, 0.3),
              gems=[(0.4, 0.0), (0.6, 0.5), (0.8, -0.5)]),
        build("plain", "Straight", [straight(5.0)],
              gems=[(0.4, 0.0), (0.6, 0.5), (0.8, -0.5), (0.6, -0.5)]),
        build("long_straight", "Straight", [straight(8.0)],
              gems=[(0.3, 0.0), (0.5, 0.7), (0.7, -0.7), (0.9, 0.0), (0.5, -0.7)]),
        build("short_straight", "Straight", [straight(3.0)],
              gems=[(0.55, 0.0), (0.75, 0.6), (0.75, -0.6)]),
        build("wide_left", "Left", [straight(1.0), arc(4.0, 90), straight(0.5)]),
        build("wide_right", "Right", [straight(1.0), arc(4.0, -90), straight(0.5)]),
        build("narrowing", "Straight", [straight(8.0)], width=narrowing(2.0, 6.5, 1.5, 2.1),
              gems=[(0.3, 0.0), (0.5, 0.0), (0.7, 0.0), (0.9, 0.5)]),
        build("lead_left", "Left", [straight(2.5), arc(3.2, 90)]),
        build("lead_right", "Right", [straight(2.5), arc(3.2, -90)]),
        build("s_bend_left", "Straight",
              [straight(0.75), arc(3.5, 35), arc(3.5, -35), straight(0.75)]),
        build("s_bend_right", "Straight",
              [straight(0.75), arc(3.5, -35), arc(3.5, 35), straight(0.75)]),
        build("tight_left", "Left", [straight(1.0), arc(2.6, 90), straight(1.0)]),
        build("tight_right", "Right", [straight(1.0), arc(2.6, -90), straight(1.0)]),
        build("chicane", "Straight",
              [straight(0.5), arc(3.0, 30), arc(3.0, -60), arc(3.0, 30), straight(0.5)]),
        build("pinch", "Straight", [straight(8.0)], width=narrowing(2.0, 6.5, 1.5, MIN_WIDTH),
              gems=[(0.3, 0.0), (0.5, 0.0), (0.7, 0.0), (0.9, 0.4)]),
        build("right_then_straight", "Right", [straight(0.5), arc(2.8, -90), straight(2.5)]),
        build("narrow_s_bend", "Straight",
              [straight(0.5), arc(3.5, 30), straight(3.0), arc(3.5, -30), straight(0.5)],
              width=narrowing(2.3, 5.6, 1.0, 2.0),
              gems=[(0.3, 0.0), (0.5, 0.0), (0.7, 0.0), (0.9, 0.4)]),
        build("kink_left", "Left",
              [straight(0.5), arc(3.0, -30), arc(3.0, 120), straight(0.5)]),
    ]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "track")
    os.makedirs(out, exist_ok=True)
    names = []
    for index, module in enumerate(templates()):
        file_name = f"{index:02d}_{module['name']}.json"
        with open(os.path.join(out, file_name), "w", encoding="utf-8") as f:
            json.dump(module, f, separators=(",", ":"))
            f.write("\n")
        names.append(file_name)
    with open(os.path.join(out, "modules.json"), "w", encoding="utf-8") as f:
        json.dump({"modules": names}, f, indent=2)
        f.write("\n")
    print(f"wrote {len(names)} templates to {os.path.normpath(out)}")


if __name__ == "__main__":
    main()
