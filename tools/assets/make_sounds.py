#!/usr/bin/python3
"""Makes the game's sound clips with a small synthesizer of our own.

For every row of assets/src/sounds.tsv this writes assets/sounds/NAME.wav as uncompressed
PCM with exactly the listed channels, sample rate and bit depth (8-bit unsigned, 16 and
24-bit signed little-endian). Looped clips (the music) come from text scores
assets/src/sounds/NAME.score, single-shot clips (the effects) from recipes
assets/src/sounds/NAME.fx. assets/src/sounds/README.md describes both notations.

This file holds the instruments (plucked bass, pulse lead, square chip, soft pad, bell,
flute, brass, pluck and the drum kit), the oscillators, envelopes and filters; the sources
hold the notes and recipes.

Music is rendered with the tails of notes that ring past the end of the last bar mixed
back into the beginning, so a track loops without a click or gap. Effects get a short
fade-in and a fade-out to exact silence. Music is levelled to about -22 dBFS RMS and
effects to about -16 dBFS RMS, both with peaks kept below -1 dBFS.

Output is byte-for-byte the same on every run: all noise comes from generators seeded by
the clip's name, and the wave module writes no time stamps.

Usage: make_sounds.py [NAME ...]   (no names: every clip)
"""
import math
import os
import re
import sys
import wave
import zlib

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SRC = os.path.join(ROOT, "assets", "src", "sounds")
OUT = os.path.join(ROOT, "assets", "sounds")
CATALOGUE = os.path.join(ROOT, "assets", "src", "sounds.tsv")

MUSIC_RMS_DB = -22.0
EFFECT_RMS_DB = -16.0
PEAK_CAP_DB = -1.3          # a little under -1 dBFS, leaving room for rounding and dither
TAU = 2.0 * math.pi


class SourceError(Exception):
    pass


def seed_of(*parts):
    return zlib.crc32(":".join(str(p) for p in parts).encode("utf-8"))


def db(x):
    return 10.0 ** (x / 20.0)


def nsamples(seconds, sr):
    return max(1, int(round(seconds * sr)))


# ---------------------------------------------------------------------------------------
# Pitches

NOTE_RE = re.compile(r"^([A-G])([#b]?)(-?\d)$")
NOTE_STEPS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi_of(name):
    m = NOTE_RE.match(name)
    if not m:
        raise SourceError("not a note: %r" % name)
    letter, accidental, octave = m.groups()
    step = NOTE_STEPS[letter] + {"": 0, "#": 1, "b": -1}[accidental]
    return 12 * (int(octave) + 1) + step


def freq_of_midi(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def parse_freq(text):
    """A frequency in Hz ("440") or a note name ("A4", "C#5", "Bb3")."""
    if text[0].isdigit() or text[0] == ".":
        return float(text)
    return freq_of_midi(midi_of(text))


# ---------------------------------------------------------------------------------------
# Envelopes and oscillators

def adsr(n, sr, a, d, s, r, gate):
    """Linear attack to 1 over a, exponential decay (time constant d) toward sustain s,
    then from the gate time a release that falls to exact zero over r."""
    t = np.arange(n) / sr
    env = np.ones(n)
    if a > 0:
        env = np.minimum(t / a, 1.0)
    decay = s + (1.0 - s) * np.exp(-np.maximum(t - a, 0.0) / max(d, 1e-6))
    env = np.where(t < a, env, decay)
    if gate < t[-1] + 1.0 / sr:
        held = (gate / a if (a > 0 and gate < a) else
                s + (1.0 - s) * math.exp(-max(gate - a, 0.0) / max(d, 1e-6)))
        x = np.clip((t - gate) / max(r, 1e-6), 0.0, 1.0)
        rel = held * (1.0 - x) ** 2
        env = np.where(t >= gate, rel, env)
    return env


def phase_from(freq, sr):
    """Running phase in cycles (starting at 0) of a frequency curve."""
    inc = np.asarray(freq, dtype=float) / sr
    ph = np.empty_like(inc)
    ph[0] = 0.0
    np.cumsum(inc[:-1], out=ph[1:])
    return ph


def harmonic_amps(kind, k, duty=0.5):
    """Fourier sine amplitudes for harmonics k of the classic waveforms."""
    if kind == "sine":
        return np.where(k == 1, 1.0, 0.0)
    if kind == "saw":
        return (2.0 / math.pi) / k * np.where(k % 2 == 1, 1.0, -1.0)
    if kind == "square":
        return np.where(k % 2 == 1, 4.0 / (math.pi * k), 0.0)
    if kind == "pulse":
        # a narrow pulse is thin; the extra gain keeps it about as loud as a square
        return 2.0 / (math.pi * k) * np.sin(math.pi * k * duty) * 1.6
    if kind == "tri":
        sign = np.where(((k - 1) // 2) % 2 == 0, 1.0, -1.0)
        return np.where(k % 2 == 1, 8.0 / (math.pi ** 2) * sign / (k * k), 0.0)
    raise SourceError("unknown wave %r" % kind)


def osc(kind, freq, sr, duty=0.5, bright=None, kmax=80):
    """Band-limited oscillator made of summed harmonics.

    freq is an array (one frequency per sample), so sweeps and vibrato are free. bright,
    if given (Hz, scalar or array), rolls the harmonics off like a gentle low-pass.
    Harmonics are faded out before they reach the Nyquist frequency, so nothing aliases.
    """
    freq = np.asarray(freq, dtype=float)
    ph = phase_from(freq, sr)
    out = np.zeros(len(freq))
    fmin = max(float(freq.min()), 1.0)
    top = min(kmax, int(0.47 * sr / fmin) + 1)
    if kind == "sine":
        top = 1
    ks = np.arange(1, top + 1)
    amps = harmonic_amps(kind, ks, duty)
    nyq_lo, nyq_hi = 0.40 * sr, 0.47 * sr
    for k, amp in zip(ks, amps):
        if amp == 0.0:
            continue
        fk = k * freq
        w = np.clip((nyq_hi - fk) / (nyq_hi - nyq_lo), 0.0, 1.0)
        if bright is not None:
            w = w / np.sqrt(1.0 + (fk / bright) ** 4)
        if not np.any(w > 1e-5):
            continue
        out += amp * w * np.sin(TAU * ((k * ph) % 1.0))
    return out


def moving_average(x, sr, seconds):
    """Moving average over a window (a cheap envelope follower)."""
    n = max(1, int(seconds * sr))
    c = np.concatenate(([0.0], np.cumsum(x)))
    out = np.empty(len(x))
    idx = np.arange(len(x))
    lo = np.maximum(idx - n // 2, 0)
    hi = np.minimum(idx + n // 2 + 1, len(x))
    out[:] = (c[hi] - c[lo]) / (hi - lo)
    return out


def svf(x, sr, mode, cutoff, q=0.7):
    """State-variable filter (trapezoidal), low/high/band-pass, cutoff may sweep."""
    n = len(x)
    fc = np.clip(np.broadcast_to(np.asarray(cutoff, dtype=float), (n,)), 10.0, 0.45 * sr)
    g = np.tan(math.pi * fc / sr)
    k = 1.0 / q
    a1 = 1.0 / (1.0 + g * (g + k))
    a2 = g * a1
    a3 = g * a2
    a1, a2, a3, xs = a1.tolist(), a2.tolist(), a3.tolist(), x.tolist()
    out = [0.0] * n
    ic1 = ic2 = 0.0
    for i in range(n):
        v3 = xs[i] - ic2
        v1 = a1[i] * ic1 + a2[i] * v3
        v2 = ic2 + a2[i] * ic1 + a3[i] * v3
        ic1 = 2.0 * v1 - ic1
        ic2 = 2.0 * v2 - ic2
        if mode == "lp":
            out[i] = v2
        elif mode == "bp":
            out[i] = v1 * k
        else:
            out[i] = xs[i] - k * v1 - v2
    return np.array(out)


def fft_filter(x, sr, lo=None, hi=None, order=2):
    """Zero-phase band filter (Butterworth-shaped magnitude) done in one FFT."""
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1.0 / sr)
    h = np.ones(len(f))
    if hi is not None:
        h /= np.sqrt(1.0 + (f / hi) ** (2 * order))
    if lo is not None:
        h /= np.sqrt(1.0 + (lo / np.maximum(f, 1e-3)) ** (2 * order))
    return np.fft.irfft(spectrum * h, len(x))


def noise(n, rng, color="white"):
    w = rng.standard_normal(n)
    if color == "white":
        return w
    spectrum = np.fft.rfft(w)
    f = np.maximum(np.fft.rfftfreq(n), 1.0 / n)
    spectrum /= np.sqrt(f) if color == "pink" else f
    out = np.fft.irfft(spectrum, n)
    return out / (np.std(out) + 1e-12)


# ---------------------------------------------------------------------------------------
# Instruments: f (Hz), gate (s, how long the note is held), vel (0..1), sr.
# Each returns a mono or stereo (n, 2) array that includes the note's release.

INSTRUMENTS = {}


def instrument(name):
    def register(fn):
        INSTRUMENTS[name] = fn
        return fn
    return register


def vibrato(n, sr, rate, depth_semis, delay):
    t = np.arange(n) / sr
    fade = np.clip((t - delay) / 0.25, 0.0, 1.0)
    return 2.0 ** (depth_semis * fade * np.sin(TAU * rate * t) / 12.0)


@instrument("bass")
def inst_bass(f, gate, vel, sr):
    """Plucked bass: bright twang whose upper harmonics die away fast over a round body."""
    rel = 0.05
    n = nsamples(gate + rel, sr)
    t = np.arange(n) / sr
    sig = 0.9 * np.sin(TAU * f * t)
    k = 1
    while k <= 24 and k * f < 0.42 * sr:
        sig += (0.7 / k) * np.sin(TAU * k * f * t) * np.exp(-t * (4.0 + 5.0 * k))
        k += 1
    return 0.55 * vel * sig * adsr(n, sr, 0.003, 0.4, 0.55, rel, gate)


@instrument("pluck")
def inst_pluck(f, gate, vel, sr):
    """Short plucked chord voice, a little like a muted guitar."""
    rel = 0.04
    n = nsamples(gate + rel, sr)
    t = np.arange(n) / sr
    sig = np.zeros(n)
    k = 1
    while k <= 16 and k * f < 0.42 * sr:
        sig += (1.0 / k) * np.sin(TAU * k * f * t) * np.exp(-t * (6.0 + 9.0 * k))
        k += 1
    return 0.6 * vel * sig * adsr(n, sr, 0.002, 0.25, 0.0, rel, gate)


@instrument("lead")
def inst_lead(f, gate, vel, sr):
    """Pulse lead (25 % duty) with a vibrato that creeps in on long notes."""
    rel = 0.07
    n = nsamples(gate + rel, sr)
    freq = f * vibrato(n, sr, 5.5, 0.25, 0.15)
    sig = osc("pulse", freq, sr, duty=0.25, bright=4.5 * f + 1500.0)
    return 0.5 * vel * sig * adsr(n, sr, 0.006, 0.25, 0.7, rel, gate)


@instrument("chip")
def inst_chip(f, gate, vel, sr):
    """Plain square blip for arpeggios and counter lines."""
    rel = 0.03
    n = nsamples(gate + rel, sr)
    sig = osc("square", np.full(n, f), sr, bright=6.0 * f + 2000.0)
    return 0.4 * vel * sig * adsr(n, sr, 0.002, 0.12, 0.45, rel, gate)


@instrument("flute")
def inst_flute(f, gate, vel, sr):
    """Soft triangle voice with a breathy vibrato, for the calm tunes."""
    rel = 0.12
    n = nsamples(gate + rel, sr)
    freq = f * vibrato(n, sr, 4.8, 0.18, 0.2)
    sig = osc("tri", freq, sr) + 0.3 * np.sin(TAU * phase_from(freq, sr))
    return 0.6 * vel * sig * adsr(n, sr, 0.05, 0.4, 0.8, rel, gate)


@instrument("brass")
def inst_brass(f, gate, vel, sr):
    """Saw voice whose brightness swells with the attack: a small synth trumpet."""
    rel = 0.08
    n = nsamples(gate + rel, sr)
    env = adsr(n, sr, 0.03, 0.3, 0.75, rel, gate)
    freq = f * vibrato(n, sr, 5.2, 0.2, 0.25)
    sig = osc("saw", freq, sr, bright=f * (1.5 + 4.0 * env), kmax=40)
    return 0.6 * vel * sig * env


@instrument("pad")
def inst_pad(f, gate, vel, sr):
    """Two gently detuned soft saws, one to each side, slow to rise and to fade."""
    rel = 0.45
    n = nsamples(gate + rel, sr)
    env = adsr(n, sr, 0.18, 1.0, 0.85, rel, gate)
    left = osc("saw", np.full(n, f * 2 ** (-7 / 1200)), sr, bright=3.0 * f + 400.0, kmax=12)
    right = osc("saw", np.full(n, f * 2 ** (7 / 1200)), sr, bright=3.0 * f + 400.0, kmax=12)
    return 0.35 * vel * np.stack([left * env, right * env], axis=1)


@instrument("bell")
def inst_bell(f, gate, vel, sr):
    """Glockenspiel-like bell: a few inharmonic partials that ring out."""
    ring = max(gate, 0.6)
    n = nsamples(ring + 0.3, sr)
    t = np.arange(n) / sr
    sig = np.zeros(n)
    for ratio, amp, decay in ((1.0, 1.0, 0.55), (2.0, 0.25, 0.3), (2.76, 0.35, 0.18),
                              (5.4, 0.18, 0.07), (8.93, 0.08, 0.04)):
        if ratio * f < 0.45 * sr:
            sig += amp * np.sin(TAU * ratio * f * t) * np.exp(-t / decay)
    att = np.minimum(t / 0.0015, 1.0)
    tail = np.clip((ring + 0.3 - t) / 0.3, 0.0, 1.0)
    return 0.55 * vel * sig * att * tail


# Drum kit: one lower-case letter per drum. Hits are made once per sample rate and reused.

_DRUMS = {}


def drum(letter, sr):
    key = (letter, sr)
    if key in _DRUMS:
        return _DRUMS[key]
    rng = np.random.default_rng(seed_of("kit", letter, sr))
    if letter == "k":          # kick: a sine sweeping down fast, with a tiny click
        n = nsamples(0.4, sr)
        t = np.arange(n) / sr
        freq = 48.0 + 120.0 * np.exp(-t / 0.03)
        body = np.sin(TAU * phase_from(freq, sr)) * np.exp(-t / 0.16)
        click = fft_filter(rng.standard_normal(n), sr, hi=3000.0) * np.exp(-t / 0.004) * 0.25
        sig = 1.0 * (body + click)
    elif letter == "s":        # snare: a short tone plus a band of noise
        n = nsamples(0.28, sr)
        t = np.arange(n) / sr
        tone = np.sin(TAU * phase_from(190.0 + 60.0 * np.exp(-t / 0.02), sr)) * np.exp(-t / 0.05)
        rattle = fft_filter(rng.standard_normal(n), sr, lo=900.0, hi=7000.0) * np.exp(-t / 0.085)
        sig = 0.5 * tone + 0.9 * rattle / (np.std(rattle[: n // 4]) + 1e-9) * 0.35
    elif letter in "ho":       # closed and open hi-hat: high noise
        n = nsamples(0.07 if letter == "h" else 0.35, sr)
        t = np.arange(n) / sr
        hiss = fft_filter(rng.standard_normal(n), sr, lo=min(7000.0, 0.3 * sr), order=3)
        sig = 0.28 * hiss / (np.std(hiss) + 1e-9) * np.exp(-t / (0.018 if letter == "h" else 0.1))
    elif letter == "c":        # crash cymbal
        n = nsamples(1.6, sr)
        t = np.arange(n) / sr
        hiss = fft_filter(rng.standard_normal(n), sr, lo=min(3500.0, 0.25 * sr), order=2)
        sig = 0.3 * hiss / (np.std(hiss) + 1e-9) * np.exp(-t / 0.45)
    elif letter == "p":        # clap: three quick bursts, then a short tail
        n = nsamples(0.25, sr)
        t = np.arange(n) / sr
        band = fft_filter(rng.standard_normal(n), sr, lo=800.0, hi=3500.0)
        band /= np.std(band) + 1e-9
        env = np.exp(-t / 0.06)
        for start in (0.0, 0.011, 0.022):
            env += np.where(t >= start, np.exp(-(t - start) / 0.004), 0.0)
        sig = 0.22 * band * env
    elif letter in "tl":       # high and low tom
        n = nsamples(0.35, sr)
        t = np.arange(n) / sr
        base = 150.0 if letter == "t" else 100.0
        freq = base + base * 0.6 * np.exp(-t / 0.04)
        sig = 0.8 * np.sin(TAU * phase_from(freq, sr)) * np.exp(-t / 0.12)
    elif letter == "r":        # rim click
        n = nsamples(0.05, sr)
        t = np.arange(n) / sr
        sig = 0.5 * np.sin(TAU * 1700.0 * t) * np.exp(-t / 0.006)
    else:
        raise SourceError("unknown drum %r" % letter)
    t = np.arange(len(sig)) / sr
    sig = sig * np.minimum(t / 0.0008, 1.0)
    sig[-1] = 0.0
    _DRUMS[key] = sig
    return sig


# ---------------------------------------------------------------------------------------
# Note tokens (shared by scores and the "notes" layer of effects)
#   C4 F#5 Bb3     a note (an optional ! accents it, ? makes it soft)
#   C4+E4+G4       a chord
#   khs            drums (kit tracks): letters sound together
#   -              hold the previous note one more step
#   .              rest
#   %              (a whole bar) the same as the previous bar

VELOCITY = {"!": 1.0, "?": 0.5, "": 0.8}


def parse_token(tok, is_kit):
    vel = VELOCITY[""]
    if tok and tok[-1] in "!?":
        vel = VELOCITY[tok[-1]]
        tok = tok[:-1]
    if is_kit:
        for letter in tok:
            if letter not in "khsocptlr":
                raise SourceError("unknown drum %r in %r" % (letter, tok))
        return list(tok), vel
    return [midi_of(p) for p in tok.split("+")], vel


def steps_to_events(bars, bar_len, is_kit):
    """bars: token lists, each dividing its bar evenly. Returns [start, length, pitches, vel]."""
    events = []
    current = None
    t0 = 0.0
    for tokens in bars:
        step = bar_len / len(tokens)
        for i, tok in enumerate(tokens):
            t = t0 + i * step
            if tok == "-":
                if current is not None:
                    current[1] += step
            elif tok == ".":
                current = None
            else:
                pitches, vel = parse_token(tok, is_kit)
                current = [t, step, pitches, vel]
                events.append(current)
        t0 += bar_len
    return events


_NOTE_CACHE = {}


def render_note(inst, f, gate, vel, sr):
    key = (inst, round(f, 6), round(gate, 6), vel, sr)
    if key not in _NOTE_CACHE:
        if inst not in INSTRUMENTS:
            raise SourceError("unknown instrument %r" % inst)
        _NOTE_CACHE[key] = INSTRUMENTS[inst](f, gate, vel, sr)
    return _NOTE_CACHE[key]


def pan_gains(pan):
    angle = (pan + 1.0) * math.pi / 4.0
    return math.cos(angle), math.sin(angle)


def add_at(buf, sig, start, pan=0.0):
    """Mix sig (mono or stereo) into the stereo buffer at sample start, panned."""
    end = min(len(buf), start + len(sig))
    if end <= start:
        return
    part = sig[: end - start]
    gl, gr = pan_gains(pan)
    if part.ndim == 1:
        buf[start:end, 0] += gl * part
        buf[start:end, 1] += gr * part
    else:
        buf[start:end, 0] += gl * math.sqrt(2.0) * part[:, 0]
        buf[start:end, 1] += gr * math.sqrt(2.0) * part[:, 1]


def play_events(buf, events, inst, sr, vol, pan, legato, transpose=0, strum=0.0):
    for t, length, pitches, vel in events:
        start = int(round(t * sr))
        if inst == "kit":
            for letter in pitches:
                add_at(buf, vol * vel / 0.8 * drum(letter, sr), start, pan)
            continue
        for i, p in enumerate(pitches):
            sig = render_note(inst, freq_of_midi(p + transpose), length * legato, vel, sr)
            add_at(buf, vol * sig, start + int(round(i * strum * sr)), pan)


def echo(buf, sr, delay, feedback, repeats=5):
    """Ping-pong echo: each repeat is quieter and swaps sides."""
    d = int(round(delay * sr))
    if d <= 0 or feedback <= 0:
        return buf
    out = buf.copy()
    for i in range(1, repeats + 1):
        if d * i >= len(buf):
            break
        src = buf[: len(buf) - d * i]
        if i % 2:
            src = src[:, ::-1]
        out[d * i:] += feedback ** i * src
    return out


# ---------------------------------------------------------------------------------------
# Scores

def parse_params(words):
    params = {}
    for w in words:
        if "=" not in w:
            raise SourceError("expected key=value, got %r" % w)
        k, v = w.split("=", 1)
        params[k] = v
    return params


COMMENT_RE = re.compile(r"(^|\s)#.*$")


def strip_comment(line):
    """A comment starts with # at the start of a word (F#4 is a note, not a comment)."""
    return COMMENT_RE.sub("", line).strip()


def parse_score(text):
    score = {"tempo": None, "beats": 4, "tracks": {}, "patterns": {}, "song": []}
    pattern = None
    for lineno, raw in enumerate(text.splitlines(), 1):
        line = strip_comment(raw)
        if not line:
            continue
        try:
            words = line.split()
            head = words[0]
            if head == "tempo":
                score["tempo"] = float(words[1])
            elif head == "beats":
                score["beats"] = int(words[1])
            elif head == "track":
                name, inst = words[1], words[2]
                params = {"inst": inst, "vol": 0.5, "pan": 0.0, "legato": 0.92,
                          "delay": 0.0, "fb": 0.0, "transpose": 0, "strum": 0.0}
                for k, v in parse_params(words[3:]).items():
                    if k not in params:
                        raise SourceError("unknown track setting %r" % k)
                    params[k] = float(v)
                score["tracks"][name] = params
            elif head == "pattern":
                pattern = {}
                score["patterns"][words[1]] = pattern
            elif head == "song":
                for w in words[1:]:
                    name, _, times = w.partition("*")
                    score["song"] += [name] * (int(times) if times else 1)
            elif "|" in line:
                if pattern is None:
                    raise SourceError("bar line outside a pattern")
                track = head
                if track not in score["tracks"]:
                    raise SourceError("unknown track %r" % track)
                bars = pattern.setdefault(track, [])
                for seg in line[len(head):].split("|"):
                    tokens = seg.split()
                    if not tokens:
                        continue
                    if tokens == ["%"]:
                        if not bars:
                            raise SourceError("%% with no bar before it")
                        tokens = bars[-1]
                    bars.append(tokens)
            else:
                raise SourceError("cannot read this line")
        except (SourceError, IndexError, ValueError) as e:
            raise SourceError("line %d: %s" % (lineno, e))
    if score["tempo"] is None or not score["song"]:
        raise SourceError("a score needs a tempo and a song line")
    for name in score["song"]:
        if name not in score["patterns"]:
            raise SourceError("song names unknown pattern %r" % name)
    return score


def pattern_bars(pattern):
    counts = {len(b) for b in pattern.values()}
    if len(counts) > 1:
        raise SourceError("tracks of a pattern have different numbers of bars")
    return counts.pop() if counts else 1


def render_score(score, sr, channels):
    bar_len = score["beats"] * 60.0 / score["tempo"]
    bars_total = sum(pattern_bars(score["patterns"][p]) for p in score["song"])
    length = bars_total * bar_len
    n = nsamples(length, sr)
    extra = nsamples(8.0, sr)
    mix = np.zeros((n + extra, 2))
    for name, tr in score["tracks"].items():
        bars = []
        for p in score["song"]:
            pat = score["patterns"][p]
            nb = pattern_bars(pat)
            bars += pat.get(name, [["."]] * nb)
        inst = tr["inst"]
        events = steps_to_events(bars, bar_len, inst == "kit")
        buf = np.zeros_like(mix)
        play_events(buf, events, inst, sr, tr["vol"], tr["pan"], tr["legato"],
                    int(tr["transpose"]), tr["strum"])
        if tr["delay"] > 0:
            buf = echo(buf, sr, tr["delay"] * 60.0 / score["tempo"], tr["fb"])
        mix += buf
    # Wrap everything that rings past the end back onto the start: the loop is seamless.
    out = mix[:n].copy()
    tail = mix[n:]
    for i in range(0, len(tail), n):
        chunk = tail[i:i + n]
        out[: len(chunk)] += chunk
    # A gentle low cut done around the circle of the loop, so it cannot open a seam.
    spectrum = np.fft.rfft(out, axis=0)
    f = np.fft.rfftfreq(n, 1.0 / sr)
    spectrum *= (1.0 / np.sqrt(1.0 + (25.0 / np.maximum(f, 1e-3)) ** 4))[:, None]
    out = np.fft.irfft(spectrum, n, axis=0)
    out = level(out, MUSIC_RMS_DB)
    return fold(out, channels)


# ---------------------------------------------------------------------------------------
# Effect recipes

LAYER_DEFAULTS = {
    "at": "0", "dur": "0.1", "a": "0.004", "d": "0.1", "s": "1", "r": "0.04",
    "amp": "1", "pan": "0", "reverse": "0", "echo": "0", "echofb": "0.35",
    # tone
    "wave": "sine", "f": "440", "duty": "0.5", "bright": "0", "wob": "0", "wobdepth": "0",
    "am": "0", "amdepth": "1",
    # noise
    "color": "white", "lp": "0", "hp": "0", "bp": "0", "q": "0.7",
    # notes
    "inst": "chip", "step": "0.1", "legato": "0.9", "transpose": "0", "vel": "0.8", "strum": "0.01",
}
LAYER_KEYS = {
    "tone": {"at", "dur", "a", "d", "s", "r", "amp", "pan", "reverse", "echo", "echofb", "wave",
             "f", "duty", "bright", "wob", "wobdepth", "am", "amdepth", "lp", "hp", "bp", "q"},
    "noise": {"at", "dur", "a", "d", "s", "r", "amp", "pan", "reverse", "echo", "echofb",
              "color", "lp", "hp", "bp", "q", "am", "amdepth"},
    "notes": {"at", "amp", "pan", "reverse", "echo", "echofb", "inst", "step", "legato",
              "transpose", "vel", "strum"},
}


def parse_recipe(text):
    recipe = {"level": EFFECT_RMS_DB, "drive": 0.0, "fadein": 0.003, "fadeout": 0.012,
              "layers": []}
    for lineno, raw in enumerate(text.splitlines(), 1):
        line = strip_comment(raw)
        if not line:
            continue
        try:
            seq = None
            if "seq:" in line:
                line, seq = line.split("seq:", 1)
            words = line.split()
            head = words[0]
            if head in ("level", "drive", "fadein", "fadeout"):
                recipe[head] = float(words[1])
            elif head in LAYER_KEYS:
                params = parse_params(words[1:])
                for k in params:
                    if k not in LAYER_KEYS[head]:
                        raise SourceError("%s has no setting %r" % (head, k))
                if head == "notes":
                    if seq is None:
                        raise SourceError("notes need seq: followed by tokens")
                    params["seq"] = seq.split()
                elif seq is not None:
                    raise SourceError("only notes take seq:")
                recipe["layers"].append((head, params))
            else:
                raise SourceError("unknown line %r" % head)
        except (SourceError, IndexError, ValueError) as e:
            raise SourceError("line %d: %s" % (lineno, e))
    return recipe


def sweep(value, n, span, sr, log, convert=float):
    """"a>b>c": points spread evenly over the first span samples, then held."""
    points = [convert(v) for v in value.split(">")]
    if len(points) == 1:
        return np.full(n, points[0])
    xs = np.linspace(0.0, max(span - 1, 1), len(points))
    idx = np.arange(n)
    if log:
        return np.exp(np.interp(idx, xs, np.log(points)))
    return np.interp(idx, xs, points)


def apply_filters(sig, p, n, span, sr):
    q = float(p["q"])
    for mode in ("hp", "lp", "bp"):
        if p[mode] != "0":
            sig = svf(sig, sr, mode, sweep(p[mode], n, span, sr, True), q)
    return sig


def amp_mod(sig, p, n, span, sr):
    if p["am"] == "0":
        return sig
    rate = sweep(p["am"], n, span, sr, True)
    depth = sweep(p["amdepth"], n, span, sr, False)
    lfo = 0.5 + 0.5 * np.sin(TAU * phase_from(rate, sr) - math.pi / 2)
    return sig * (1.0 - depth + depth * lfo ** 3)


def render_layer(kind, params, sr, clip, index):
    p = dict(LAYER_DEFAULTS)
    p.update({k: v for k, v in params.items() if k != "seq"})
    rng = np.random.default_rng(seed_of(clip, index))
    if kind == "notes":
        step = float(p["step"])
        events = steps_to_events([params["seq"]], step * len(params["seq"]),
                                 p["inst"] == "kit")
        n = nsamples(step * len(params["seq"]) + 3.0, sr)
        buf = np.zeros((n, 2))
        vel_scale = float(p["vel"]) / 0.8
        for e in events:
            e[3] *= vel_scale
        play_events(buf, events, p["inst"], sr, 1.0, 0.0, float(p["legato"]),
                    int(float(p["transpose"])), float(p["strum"]))
        sig = buf
    else:
        gate = float(p["dur"])
        rel = float(p["r"])
        n = nsamples(gate + rel, sr)
        span = nsamples(gate, sr)
        env = adsr(n, sr, float(p["a"]), float(p["d"]), float(p["s"]), rel, gate)
        if kind == "tone":
            freq = sweep(p["f"], n, span, sr, True, parse_freq)
            if p["wob"] != "0":
                rate = sweep(p["wob"], n, span, sr, True)
                depth = sweep(p["wobdepth"], n, span, sr, False)
                freq = freq * 2.0 ** (depth * np.sin(TAU * phase_from(rate, sr)) / 12.0)
            bright = None if p["bright"] == "0" else sweep(p["bright"], n, span, sr, True)
            sig = osc(p["wave"], freq, sr, duty=float(p["duty"]), bright=bright)
        else:
            sig = noise(n, rng, p["color"])
        sig = apply_filters(sig, p, n, span, sr)
        sig = amp_mod(sig, p, n, span, sr) * env
    if p["reverse"] == "1":
        sig = sig[::-1].copy()
    sig = sig * float(p["amp"])
    start = int(round(float(p["at"]) * sr))
    return sig, start, float(p["pan"]), float(p["echo"]), float(p["echofb"])


def render_recipe(recipe, sr, channels, length, clip):
    n = nsamples(length, sr)
    mix = np.zeros((n, 2))
    for i, (kind, params) in enumerate(recipe["layers"]):
        sig, start, pan, delay, fb = render_layer(kind, params, sr, clip, i)
        buf = np.zeros((n, 2))
        add_at(buf, sig, start, pan)
        if delay > 0:
            buf = echo(buf, sr, delay, fb, repeats=4)
        mix += buf
    if recipe["drive"] > 0:
        g = recipe["drive"]
        mix = np.tanh(g * mix / (np.max(np.abs(mix)) + 1e-12)) / math.tanh(g)
    t = np.arange(n) / sr
    fade_in = np.sin(0.5 * math.pi * np.clip(t / recipe["fadein"], 0.0, 1.0)) ** 2
    left = (n - 1 - np.arange(n)) / sr
    fade_out = np.sin(0.5 * math.pi * np.clip(left / recipe["fadeout"], 0.0, 1.0)) ** 2
    mix *= (fade_in * fade_out)[:, None]
    mix = level(mix, recipe["level"])
    return fold(mix, channels)


# ---------------------------------------------------------------------------------------
# Levels, channels and writing

def level(x, rms_db):
    """Scale to the wanted RMS, unless that would push the peak past the cap."""
    rms = math.sqrt(float(np.mean(x ** 2)))
    peak = float(np.max(np.abs(x)))
    if rms == 0.0:
        return x
    gain = min(db(rms_db) / rms, db(PEAK_CAP_DB) / peak)
    return x * gain


def fold(x, channels):
    if channels == 2:
        return x
    mono = (x[:, 0] + x[:, 1]) / math.sqrt(2.0)
    # keep the levelling of the stereo mix: rescale to the same RMS and peak limit
    rms_st = math.sqrt(float(np.mean(x ** 2)))
    rms_mono = math.sqrt(float(np.mean(mono ** 2))) or 1.0
    mono = mono * rms_st / rms_mono
    peak = float(np.max(np.abs(mono)))
    if peak > db(PEAK_CAP_DB):
        mono *= db(PEAK_CAP_DB) / peak
    return mono[:, None]


def to_pcm(x, bits, sr, clip):
    """Float samples (n, channels) in -1..1 to interleaved little-endian PCM bytes."""
    if bits == 8:
        rng = np.random.default_rng(seed_of(clip, "dither"))
        tpdf = rng.random(x.shape) - rng.random(x.shape)
        # dither only where there is sound, so silence stays silent
        env = np.stack([moving_average(np.abs(x[:, c]), sr, 0.05)
                        for c in range(x.shape[1])], axis=1)
        amount = np.clip(env * 127.0, 0.0, 1.0)
        amount[x == 0.0] = 0.0
        v = np.round(x * 127.0 + tpdf * amount)
        return (np.clip(v, -127, 127) + 128).astype(np.uint8).tobytes()
    if bits == 16:
        v = np.clip(np.round(x * 32767.0), -32767, 32767).astype("<i2")
        return v.tobytes()
    if bits == 24:
        v = np.clip(np.round(x * 8388607.0), -8388607, 8388607).astype("<i4")
        return np.ascontiguousarray(v).view(np.uint8).reshape(-1, 4)[:, :3].tobytes()
    raise SourceError("unsupported bit depth %d" % bits)


def write_wav(path, x, sr, bits, clip):
    data = to_pcm(x, bits, sr, clip)
    with wave.open(path, "wb") as w:
        w.setnchannels(x.shape[1])
        w.setsampwidth(bits // 8)
        w.setframerate(sr)
        w.writeframes(data)


def read_catalogue():
    clips = []
    with open(CATALOGUE, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            name, mode, ch, sr, bits, length = line.split("\t")
            clips.append({"name": name, "loop": mode == "loop", "channels": int(ch),
                          "rate": int(sr), "bits": int(bits), "length": float(length)})
    return clips


def make_clip(clip):
    name = clip["name"]
    ext = ".score" if clip["loop"] else ".fx"
    path = os.path.join(SRC, name + ext)
    if not os.path.exists(path):
        raise SourceError("%s is missing" % path)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    try:
        if clip["loop"]:
            x = render_score(parse_score(text), clip["rate"], clip["channels"])
        else:
            x = render_recipe(parse_recipe(text), clip["rate"], clip["channels"],
                              clip["length"], name)
    except SourceError as e:
        raise SourceError("%s: %s" % (path, e))
    write_wav(os.path.join(OUT, name + ".wav"), x, clip["rate"], clip["bits"], name)
    return x


def main(argv):
    clips = read_catalogue()
    known = {c["name"] for c in clips}
    unknown = [a for a in argv if a not in known]
    if unknown:
        sys.exit("make_sounds.py: not in the catalogue: %s" % " ".join(unknown))
    os.makedirs(OUT, exist_ok=True)
    for clip in clips:
        if argv and clip["name"] not in argv:
            continue
        try:
            x = make_clip(clip)
        except SourceError as e:
            sys.exit("make_sounds.py: %s" % e)
        print("%-16s %5.2f s  %d ch  %5d Hz  %2d bit" % (
            clip["name"], len(x) / clip["rate"], clip["channels"], clip["rate"], clip["bits"]))


if __name__ == "__main__":
    main(sys.argv[1:])
