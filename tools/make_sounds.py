#!/usr/bin/env python3
"""Writes the game's sounds into content/audio/ as 16-bit mono WAV files.

Run from anywhere: python3 tools/make_sounds.py [output folder]. Only the standard library is
used and every sound is synthesised from fixed numbers (noise comes from a seeded generator of our
own), so the files in the repository can be checked against a fresh run.

The loops (engine, music) are seamless: a note that rings past the end of a loop is folded back
onto its start, and the engine loop holds a whole number of firing cycles.
"""

import math
import os
import struct
import sys
import wave

RATE = 22050
TAU = 2.0 * math.pi


class Noise:
    """A small linear congruential generator: white noise in -1..1, the same on every run."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def midi(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def seconds(n):
    return int(round(n * RATE))


def add(buffer, start, samples, wrap=False):
    """Mixes samples into buffer from start; with wrap, what runs past the end lands at the start."""
    size = len(buffer)
    for i, v in enumerate(samples):
        j = start + i
        if j >= size:
            if not wrap:
                break
            j %= size
        buffer[j] += v


def tone(freq, length, partials=((1.0, 1.0),), attack=0.005, decay=0.2, vibrato=0.0, sustain=0.0):
    """A note of harmonic or bell-like partials (ratio, amplitude): quick attack, exponential decay
    towards a sustain level, a short fade at the end so it never clicks."""
    n = seconds(length)
    out = [0.0] * n
    fade = min(seconds(0.01), n)
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack) if attack > 0 else 1.0
        env *= sustain + (1.0 - sustain) * math.exp(-t / decay)
        if i >= n - fade:
            env *= (n - i) / fade
        wobble = 1.0 + vibrato * math.sin(TAU * 5.5 * t)
        v = 0.0
        for ratio, amp in partials:
            v += amp * math.sin(TAU * freq * ratio * wobble * t)
        out[i] = v * env
    return out


def lowpass(samples, cutoff):
    """One-pole low-pass filter."""
    k = 1.0 - math.exp(-TAU * cutoff / RATE)
    out, y = [], 0.0
    for v in samples:
        y += k * (v - y)
        out.append(y)
    return out


def noise_burst(length, seed, cutoff, decay, highpass=False):
    noise = Noise(seed)
    raw = [noise.next() for _ in range(seconds(length))]
    low = lowpass(raw, cutoff)
    shaped = [r - l for r, l in zip(raw, low)] if highpass else low
    return [v * math.exp(-i / RATE / decay) for i, v in enumerate(shaped)]


def normalise(samples, peak):
    top = max(abs(v) for v in samples) or 1.0
    return [v * peak / top for v in samples]


def write(folder, name, samples, peak):
    samples = normalise(samples, peak)
    frames = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, v)) * 32767))) for v in samples)
    with wave.open(os.path.join(folder, name + ".wav"), "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(frames)


# ---- the engine: a whole number of firing cycles of 50 Hz in one second -------------------------

def engine_loop():
    cycles = 50
    period = RATE // cycles  # 441 samples
    n = period * cycles
    out = [0.0] * n
    noise = Noise(7)
    rumble = lowpass([noise.next() for _ in range(n)], 900.0)
    for c in range(cycles):
        # Each firing a little different, in a pattern of four cylinders.
        strength = (1.0, 0.82, 0.93, 0.76)[c % 4]
        for i in range(period):
            t = i / RATE
            pulse = math.exp(-t / 0.0045) * math.sin(TAU * 170.0 * t)
            body = math.exp(-t / 0.012) * math.sin(TAU * 85.0 * t)
            out[c * period + i] = strength * (0.8 * pulse + 0.5 * body)
    for i in range(n):
        t = i / RATE
        firing = i % period / period
        out[i] += 0.35 * math.sin(TAU * 50.0 * t) + 0.15 * math.sin(TAU * 100.0 * t)
        out[i] += 0.25 * rumble[i] * (1.0 - firing)
    return out


# ---- short effects ------------------------------------------------------------------------------

def countdown_tick():
    return tone(880.0, 0.25, ((1.0, 1.0), (2.0, 0.3), (3.0, 0.08)), decay=0.06)


def countdown_start():
    out = [0.0] * seconds(0.9)
    for note, amp in ((81, 1.0), (88, 0.7), (93, 0.5)):
        ring = tone(midi(note), 0.9, ((1.0, 1.0), (3.0, 0.2), (5.0, 0.08)), decay=0.3)
        add(out, 0, [amp * v for v in ring])
    return out


def phrase(length, partials, notes, vibrato=0.0):
    """A few notes of one timbre: each (start seconds, midi note, length, decay)."""
    out = [0.0] * seconds(length)
    for start, note, note_length, decay in notes:
        add(out, seconds(start), tone(midi(note), note_length, partials, decay=decay, vibrato=vibrato))
    return out


def coin():
    bell = ((1.0, 1.0), (2.0, 0.25), (3.0, 0.1))
    return phrase(0.4, bell, ((0.0, 83, 0.08, 0.05), (0.07, 88, 0.33, 0.12)))


def ad_token():
    bell = ((1.0, 1.0), (2.76, 0.2), (5.4, 0.06))
    notes = tuple((0.06 * k, note, 0.5, 0.14 + 0.04 * k) for k, note in enumerate((84, 88, 91, 96)))
    return phrase(0.7, bell, notes, vibrato=0.002)


def checkpoint():
    marimba = ((1.0, 1.0), (4.0, 0.25), (10.0, 0.05))
    return phrase(0.55, marimba, ((0.0, 79, 0.3, 0.1), (0.11, 86, 0.44, 0.16)))


def brass(freq, length, decay, sustain):
    partials = tuple((float(h), 1.0 / h) for h in range(1, 9))
    return lowpass(tone(freq, length, partials, attack=0.03, decay=decay, vibrato=0.003, sustain=sustain),
                   2500.0)


def finish():
    out = [0.0] * seconds(2.0)
    for k, note in enumerate((60, 64, 67)):
        add(out, seconds(0.15 * k), brass(midi(note), 0.2, 0.15, 0.3))
    for note in (60, 64, 67, 72):
        add(out, seconds(0.45), brass(midi(note), 1.5, 0.6, 0.25))
    return out


def click():
    out = tone(1200.0, 0.04, ((1.0, 1.0), (2.5, 0.3)), attack=0.001, decay=0.008)
    add(out, 0, [0.3 * v for v in noise_burst(0.02, 11, 3000.0, 0.004, highpass=True)])
    return out


# ---- music --------------------------------------------------------------------------------------

def chord_loop(beats, beat_seconds, chords, layers):
    """Renders a loop of len(chords) bars of four beats; each layer adds its notes for a bar."""
    out = [0.0] * int(round(beats * beat_seconds * RATE))
    bar = 4 * beat_seconds
    for b, chord in enumerate(chords):
        for layer in layers:
            layer(out, b * bar, beat_seconds, chord)
    return out


def at(out, when, samples, amp):
    add(out, seconds(when), [amp * v for v in samples], wrap=True)


def pad(out, start, beat, chord):
    for k, note in enumerate(chord):
        for detune in (-0.003, 0.0, 0.003):
            at(out, start, tone(midi(note + 12) * (1 + detune), 4 * beat + 0.4, ((1.0, 1.0), (2.0, 0.15)),
                                attack=0.35, decay=1.5, sustain=0.5), 0.05)


def soft_bass(out, start, beat, chord):
    root = chord[0] - 12
    for k, note in ((0, root), (2, root), (3.5, root + 7)):
        at(out, start + k * beat, tone(midi(note), 0.9 * beat * (2 if k < 3 else 1),
                                        ((1.0, 1.0), (2.0, 0.25)), attack=0.01, decay=0.4), 0.3)


def arpeggio(out, start, beat, chord):
    order = (0, 1, 2, 3, 2, 1, 0, 2)
    for k in range(8):
        note = chord[order[k] % len(chord)] + 24
        at(out, start + k * beat / 2, tone(midi(note), 0.6, ((1.0, 1.0), (3.0, 0.1)), decay=0.18), 0.09)


def soft_hat(out, start, beat, chord):
    for k in range(4):
        at(out, start + (k + 0.5) * beat, noise_burst(0.06, 100 + k, 5000.0, 0.015, highpass=True), 0.04)


def menu_music():
    # C major, relaxed: Cmaj7, Am7, Fmaj7, G6, then Em7, Am7, Dm7, G7.
    chords = [(48, 52, 55, 59), (45, 48, 52, 55), (41, 45, 48, 52), (43, 47, 50, 52),
              (40, 43, 47, 50), (45, 48, 52, 55), (38, 41, 45, 48), (43, 47, 50, 53)]
    return chord_loop(32, 0.5, chords, (pad, soft_bass, arpeggio, soft_hat))


def kick():
    out, phase = [], 0.0
    for i in range(seconds(0.25)):
        t = i / RATE
        phase += TAU * (45.0 + 90.0 * math.exp(-t / 0.03)) / RATE
        out.append(math.sin(phase) * math.exp(-t / 0.09))
    return out


def snare(seed):
    body = tone(185.0, 0.2, ((1.0, 1.0),), attack=0.001, decay=0.04)
    hiss = noise_burst(0.2, seed, 6000.0, 0.06, highpass=True)
    return [0.6 * b + h for b, h in zip(body, hiss)]


def drums(out, start, beat, chord):
    for k in range(4):
        at(out, start + k * beat, kick(), 0.55)
        if k % 2 == 1:
            at(out, start + k * beat, snare(200 + k), 0.25)
    for k in range(8):
        at(out, start + k * beat / 2, noise_burst(0.05, 300 + k, 7000.0, 0.012, highpass=True),
           0.05 if k % 2 == 0 else 0.08)


def drive_bass(out, start, beat, chord):
    root = chord[0] - 12
    saw = tuple((float(h), 1.0 / h) for h in range(1, 7))
    for k in range(8):
        note = root + (12 if k in (3, 7) else 0)
        at(out, start + k * beat / 2, lowpass(tone(midi(note), beat / 2, saw, attack=0.004, decay=0.12),
                                              700.0), 0.35)


def lead(out, start, beat, chord):
    # A short answer on the upper chord tones in the last two beats of every bar.
    steps = ((2.0, chord[2]), (2.5, chord[1]), (3.0, chord[2]), (3.5, chord[0] + 12))
    for when, note in steps:
        at(out, start + when * beat, tone(midi(note + 24), beat * 0.9, ((1.0, 1.0), (2.0, 0.3), (3.0, 0.1)),
                                          attack=0.01, decay=0.2, vibrato=0.004), 0.12)


def race_pad(out, start, beat, chord):
    for note in chord[:3]:
        at(out, start, tone(midi(note + 12), 4 * beat + 0.3, ((1.0, 1.0), (2.0, 0.2)), attack=0.2, decay=1.0,
                            sustain=0.4), 0.05)


def race_music():
    # A minor, driving: Am, F, C, G twice, at 140 beats a minute.
    chords = [(45, 48, 52), (41, 45, 48), (48, 52, 55), (43, 47, 50)] * 2
    return chord_loop(32, 60.0 / 140.0, chords, (race_pad, drive_bass, drums, lead))


SOUNDS = (
    ("engine_loop", engine_loop, 0.8),
    ("countdown_tick", countdown_tick, 0.8),
    ("countdown_start", countdown_start, 0.85),
    ("coin", coin, 0.8),
    ("ad_token", ad_token, 0.8),
    ("checkpoint", checkpoint, 0.8),
    ("finish", finish, 0.85),
    ("click", click, 0.6),
    ("menu_music", menu_music, 0.7),
    ("race_music", race_music, 0.7),
)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content", "audio")
    os.makedirs(folder, exist_ok=True)
    for name, make, peak in SOUNDS:
        write(folder, name, make(), peak)
        print("wrote", os.path.join(folder, name + ".wav"))


if __name__ == "__main__":
    main()
