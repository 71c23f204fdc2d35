#!/usr/bin/python3
"""Writes the seed corpus of the emitter configuration fuzz target beside
this script: corpus/pex/, configuration files written by Python's
xml.etree, one parameter per element, in gravity mode and radial mode,
with and without variances (each variance takes a register).

Regression inputs found by fuzzing (crash-*) are kept in the same folder."""
import os
import xml.etree.ElementTree as ET

here = os.path.dirname(os.path.abspath(__file__))

BASE = {
    "texture": {"name": "spark.png"},
    "sourcePosition": {"x": "0", "y": "0"},
    "sourcePositionVariance": {"x": "5", "y": "3"},
    "speed": {"value": "100"},
    "speedVariance": {"value": "20"},
    "particleLifeSpan": {"value": "2.0"},
    "particleLifespanVariance": {"value": "0.5"},
    "angle": {"value": "90"},
    "angleVariance": {"value": "10"},
    "gravity": {"x": "0", "y": "-10"},
    "radialAcceleration": {"value": "1"},
    "tangentialAcceleration": {"value": "2"},
    "radialAccelVariance": {"value": "0.5"},
    "tangentialAccelVariance": {"value": "0"},
    "startColor": {"red": "1", "green": "0.5", "blue": "0.25", "alpha": "1"},
    "startColorVariance": {"red": "0.3", "green": "0", "blue": "0", "alpha": "0.1"},
    "finishColor": {"red": "0.1", "green": "0.1", "blue": "0.8", "alpha": "0"},
    "finishColorVariance": {"red": "0", "green": "0.2", "blue": "0", "alpha": "0"},
    "maxParticles": {"value": "500"},
    "startParticleSize": {"value": "8"},
    "startParticleSizeVariance": {"value": "2"},
    "finishParticleSize": {"value": "2"},
    "FinishParticleSizeVariance": {"value": "1"},
    "duration": {"value": "-1"},
    "emitterType": {"value": "0"},
    "maxRadius": {"value": "100"},
    "maxRadiusVariance": {"value": "10"},
    "minRadius": {"value": "5"},
    "rotatePerSecond": {"value": "45"},
    "rotatePerSecondVariance": {"value": "15"},
    "blendFuncSource": {"value": "770"},
    "blendFuncDestination": {"value": "1"},
    "rotationStart": {"value": "0"},
    "rotationStartVariance": {"value": "30"},
    "rotationEnd": {"value": "360"},
    "rotationEndVariance": {"value": "0"},
}


def config(name, changes=None, drop=()):
    root = ET.Element("particleEmitterConfig")
    params = dict(BASE)
    params.update(changes or {})
    for tag, attrs in params.items():
        if tag not in drop:
            ET.SubElement(root, tag, attrs)
    d = os.path.join(here, "corpus", "pex")
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name + ".pex"), "wb") as f:
        f.write(ET.tostring(root, xml_declaration=True, encoding="utf-8"))


config("gravity")
config("radial", {"emitterType": {"value": "1"}})
config("fixed", {k: {"value": "0"} for k in BASE if k.endswith("Variance") and "value" in BASE[k]})
config("sparse", drop=[k for k in BASE if k not in ("maxParticles", "particleLifeSpan", "speed", "angle")])
config("burst", {"duration": {"value": "0.5"}, "maxParticles": {"value": "1"}})
