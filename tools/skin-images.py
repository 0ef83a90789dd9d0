#!/usr/bin/env python3
"""Writes the default skin's images (SVG) into data/Skins/default/.

The knob is a film strip: one frame per position, stacked from top to bottom, the pointer and the value
arc turning from -135 to +135 degrees. Run again after changing a colour or a size here.
"""
import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'data', 'Skins', 'default')

ACCENT = '#4FC3B0'
TRACK = '#343B44'
BODY = '#252A31'
BODY_EDGE = '#3C444E'
POINTER = '#E6EBF0'

KNOB = 40          # frame side
KNOB_FRAMES = 61


def arc(cx, cy, r, start, end):
    """An SVG arc path from angle start to end (degrees, 0 = up, clockwise)."""
    def point(a):
        t = math.radians(a)
        return cx + r * math.sin(t), cy - r * math.cos(t)
    x0, y0 = point(start)
    x1, y1 = point(end)
    large = 1 if end - start > 180 else 0
    return f'M{x0:.2f},{y0:.2f} A{r},{r} 0 {large} 1 {x1:.2f},{y1:.2f}'


def knob():
    c = KNOB / 2
    frames = []
    for i in range(KNOB_FRAMES):
        angle = -135 + 270 * i / (KNOB_FRAMES - 1)
        y = i * KNOB
        value = ''
        if angle > -134.9:
            value = (f'<path d="{arc(c, c, 17, -135, angle)}" fill="none" stroke="{ACCENT}" '
                     f'stroke-width="3" stroke-linecap="round"/>')
        frames.append(f'<g transform="translate(0,{y})"><use xlink:href="#base"/>{value}'
                      f'<g transform="rotate({angle:.2f} {c} {c})"><use xlink:href="#pointer"/></g></g>')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            f'width="{KNOB}" height="{KNOB * KNOB_FRAMES}" viewBox="0 0 {KNOB} {KNOB * KNOB_FRAMES}">\n'
            f'<defs><g id="base"><path d="{arc(c, c, 17, -135, 135)}" fill="none" stroke="{TRACK}" '
            f'stroke-width="3" stroke-linecap="round"/>'
            f'<circle cx="{c}" cy="{c}" r="12.5" fill="{BODY}" stroke="{BODY_EDGE}" stroke-width="1"/></g>'
            f'<line id="pointer" x1="{c}" y1="{c - 4}" x2="{c}" y2="{c - 11}" stroke="{POINTER}" '
            f'stroke-width="2" stroke-linecap="round"/></defs>\n' + '\n'.join(frames) + '\n</svg>\n')


def button(width, height, frames):
    """Frames top to bottom: each (fill, edge)."""
    parts = []
    for i, (fill, edge) in enumerate(frames):
        parts.append(f'<rect x="0.5" y="{i * height + 0.5}" width="{width - 1}" height="{height - 1}" rx="4" '
                     f'fill="{fill}" stroke="{edge}"/>')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height * len(frames)}" '
            f'viewBox="0 0 {width} {height * len(frames)}">\n' + '\n'.join(parts) + '\n</svg>\n')


def switch(on):
    """A small sliding switch, off or on (the switch shows its pushed image when on)."""
    w, h = 30, 16
    if on:
        body = (f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="7.5" fill="{ACCENT}" stroke="{ACCENT}"/>'
                f'<circle cx="{w - 8}" cy="8" r="5" fill="#10141A"/>')
    else:
        body = (f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="7.5" fill="{BODY}" stroke="{BODY_EDGE}"/>'
                f'<circle cx="8" cy="8" r="5" fill="#8A949E"/>')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'{body}\n</svg>\n')


def panel():
    """Stretched to each panel's size, so without a border or corners that the stretch would distort."""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100" '
            'preserveAspectRatio="none">\n'
            '<rect width="100" height="100" fill="#1B1F24"/>\n</svg>\n')


def graph():
    """The plot area behind the grid: dark, a little lighter at the top."""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100" '
            'preserveAspectRatio="none">\n'
            '<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#161A1F"/><stop offset="1" stop-color="#0F1215"/></linearGradient></defs>\n'
            '<rect width="100" height="100" fill="url(#g)"/>\n</svg>\n')


def write(name, text):
    with open(os.path.join(OUT, name), 'w', encoding='utf-8') as f:
        f.write(text)


if __name__ == '__main__':
    os.makedirs(OUT, exist_ok=True)
    write('knob.svg', knob())
    # Released, then pushed.
    write('button.svg', button(84, 22, [(BODY, BODY_EDGE), ('#2F6F66', ACCENT)]))
    write('switch.svg', switch(False))
    write('switch-on.svg', switch(True))
    write('panel.svg', panel())
    write('graph.svg', graph())
