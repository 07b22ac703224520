#pragma once
// A clipping fixture in both layouts of the format. An L-shaped clip on the "mask" bone:
// (0,0) (20,0) (20,10) (10,10) (10,20) (0,20), area 300; its end slot is "body", a 40 x 40 quad
// centred on the root; "free", a 10 x 10 quad at (100, 0), is drawn after the end and is not
// clipped; a second clip on "late" (after the end) is never used as no slot follows it. The
// "turn" animation turns the mask a quarter turn counter-clockwise in one second.

namespace skeleton_test {

inline const char* kClipAtlas = R"(
clip.png
size: 64,64
star
  bounds: 0, 0, 64, 64
)";

inline const char* kClip4 = R"({
  "skeleton": { "spine": "4.2.11" },
  "bones": [ { "name": "root" }, { "name": "mask", "parent": "root" } ],
  "slots": [
    { "name": "mask", "bone": "mask", "attachment": "clip" },
    { "name": "body", "bone": "root", "attachment": "body" },
    { "name": "free", "bone": "root", "attachment": "free" },
    { "name": "late", "bone": "root", "attachment": "clip" }
  ],
  "skins": [ { "name": "default", "attachments": {
    "mask": { "clip": { "type": "clipping", "end": "body", "vertexCount": 6,
                        "vertices": [0, 0, 20, 0, 20, 10, 10, 10, 10, 20, 0, 20], "color": "ce3a3aff" } },
    "body": { "body": { "path": "star", "width": 40, "height": 40 } },
    "free": { "free": { "path": "star", "x": 100, "width": 10, "height": 10 } },
    "late": { "clip": { "type": "clipping", "vertexCount": 3, "vertices": [0, 0, 1, 0, 0, 1] } }
  } } ],
  "animations": {
    "turn": { "bones": { "mask": { "rotate": [ { "value": 0 }, { "time": 1, "value": 90 } ] } } }
  }
})";

inline const char* kClip3 = R"({
  "skeleton": { "spine": "3.8.99" },
  "bones": [ { "name": "root" }, { "name": "mask", "parent": "root" } ],
  "slots": [
    { "name": "mask", "bone": "mask", "attachment": "clip" },
    { "name": "body", "bone": "root", "attachment": "body" },
    { "name": "free", "bone": "root", "attachment": "free" },
    { "name": "late", "bone": "root", "attachment": "clip" }
  ],
  "skins": [ { "name": "default", "attachments": {
    "mask": { "clip": { "type": "clipping", "end": "body", "vertexCount": 6,
                        "vertices": [0, 0, 20, 0, 20, 10, 10, 10, 10, 20, 0, 20], "color": "ce3a3aff" } },
    "body": { "body": { "path": "star", "width": 40, "height": 40 } },
    "free": { "free": { "path": "star", "x": 100, "width": 10, "height": 10 } },
    "late": { "clip": { "type": "clipping", "vertexCount": 3, "vertices": [0, 0, 1, 0, 0, 1] } }
  } } ],
  "animations": {
    "turn": { "bones": { "mask": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": 90 } ] } } }
  }
})";

}  // namespace skeleton_test
