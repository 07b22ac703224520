/*
 * Holds the same constrained rig as two JSON strings, so that a test can load either key layout
 * and expect the same pose. Both name their constraints, bones and the single animation "all"
 * alike, so one set of checks can serve both. The order values run aim, lay, copy: the path
 * constraint has to place "a" and "b" before the transform constraint reads "b". A change to one
 * string needs its counterpart in the other.
 */
#pragma once
// One rig with a constraint of each kind and their timelines, written with 3.8's keys and with
// 4.x's: a chain of two bones laid along a straight path, a follower copying the chain's tip
// at half its rotation, an arm pointing at a goal, a split translation and a two-colour key.

namespace skeleton_test {

// The goal starts at (-40, 30), straight above the arm at (-40, 0), so the arm points up at full
// mix. The stepped key holds the goal there until time 1, when it jumps by (20, -10) to (-20, 20),
// just as the ik mix reaches 0. The six path points are handle, knot, handle twice over, so the
// knots are (0, 0) and (100, 0).
inline const char* kConstraints38 = R"({
  "skeleton": { "spine": "3.8.99" },
  "bones": [ { "name": "root" }, { "name": "a", "parent": "root", "length": 20 },
             { "name": "b", "parent": "a", "x": 20, "length": 20 }, { "name": "follower", "parent": "root", "y": -30 },
             { "name": "arm", "parent": "root", "x": -40, "length": 15 }, { "name": "goal", "parent": "root", "x": -40, "y": 30 } ],
  "slots": [ { "name": "rail", "bone": "root", "attachment": "rail" }, { "name": "tint", "bone": "root", "color": "ffffff80" } ],
  "ik": [ { "name": "aim", "order": 0, "bones": ["arm"], "target": "goal" } ],
  "path": [ { "name": "lay", "order": 1, "bones": ["a", "b"], "target": "rail", "position": 0.1, "spacing": 2,
              "rotateMix": 1, "translateMix": 1 } ],
  "transform": [ { "name": "copy", "order": 2, "bones": ["follower"], "target": "b", "rotateMix": 0.5, "translateMix": 1,
                   "scaleMix": 0, "shearMix": 0 } ],
  "skins": [ { "name": "default", "attachments": { "rail": { "rail": { "type": "path", "vertexCount": 6, "lengths": [100],
      "vertices": [-10, 0, 0, 0, 33.333333, 10, 66.666667, 10, 100, 0, 110, 0] } } } } ],
  "animations": { "all": {
    "bones": { "goal": { "translate": [ { "time": 0, "x": 0, "y": 0, "curve": "stepped" }, { "time": 1, "x": 20, "y": -10 } ] } },
    "slots": { "tint": { "twoColor": [ { "time": 0, "light": "ff0000ff", "dark": "00ff00" }, { "time": 1, "light": "0000ffff", "dark": "000000" } ] } },
    "path": { "lay": { "position": [ { "time": 0, "position": 0.1 }, { "time": 1, "position": 0.5 } ],
                       "mix": [ { "time": 0, "rotateMix": 1, "translateMix": 1 }, { "time": 1, "rotateMix": 0.5, "translateMix": 0.5 } ] } },
    "transform": { "copy": [ { "time": 0, "rotateMix": 0.5, "translateMix": 1, "scaleMix": 0, "shearMix": 0 },
                             { "time": 1, "rotateMix": 1, "translateMix": 0, "scaleMix": 0, "shearMix": 0 } ] },
    "ik": { "aim": [ { "time": 0, "mix": 1 }, { "time": 1, "mix": 0 } ] }
  } }
})";

// Relies on defaults where the 3.8 string spells values out: a missing key time is 0, a missing
// mix is 1 and a missing order is 0. A lone mixX has to serve for y too, or "mixX": 0.5 would not
// match translateMix 0.5. The goal's move is split into translatex and translatey, and each needs
// its own "stepped" to hold until time 1.
inline const char* kConstraints42 = R"({
  "skeleton": { "spine": "4.2.11" },
  "bones": [ { "name": "root" }, { "name": "a", "parent": "root", "length": 20 },
             { "name": "b", "parent": "a", "x": 20, "length": 20 }, { "name": "follower", "parent": "root", "y": -30 },
             { "name": "arm", "parent": "root", "x": -40, "length": 15 }, { "name": "goal", "parent": "root", "x": -40, "y": 30 } ],
  "slots": [ { "name": "rail", "bone": "root", "attachment": "rail" }, { "name": "tint", "bone": "root", "color": "ffffff80" } ],
  "ik": [ { "name": "aim", "bones": ["arm"], "target": "goal" } ],
  "path": [ { "name": "lay", "order": 1, "bones": ["a", "b"], "target": "rail", "position": 0.1, "spacing": 2 } ],
  "transform": [ { "name": "copy", "order": 2, "bones": ["follower"], "target": "b", "mixRotate": 0.5,
                   "mixScaleX": 0, "mixShearY": 0 } ],
  "skins": [ { "name": "default", "attachments": { "rail": { "rail": { "type": "path", "vertexCount": 6, "lengths": [100],
      "vertices": [-10, 0, 0, 0, 33.333333, 10, 66.666667, 10, 100, 0, 110, 0] } } } } ],
  "animations": { "all": {
    "bones": { "goal": { "translatex": [ { "value": 0, "curve": "stepped" }, { "time": 1, "value": 20 } ],
                         "translatey": [ { "value": 0, "curve": "stepped" }, { "time": 1, "value": -10 } ] } },
    "slots": { "tint": { "rgba2": [ { "light": "ff0000ff", "dark": "00ff00" }, { "time": 1, "light": "0000ffff", "dark": "000000" } ] } },
    "path": { "lay": { "position": [ { "value": 0.1 }, { "time": 1, "value": 0.5 } ],
                       "mix": [ {}, { "time": 1, "mixRotate": 0.5, "mixX": 0.5 } ] } },
    "transform": { "copy": [ { "mixRotate": 0.5, "mixScaleX": 0, "mixShearY": 0 },
                             { "time": 1, "mixX": 0, "mixScaleX": 0, "mixShearY": 0 } ] },
    "ik": { "aim": [ {}, { "time": 1, "mix": 0 } ] }
  } }
})";

}  // namespace skeleton_test
