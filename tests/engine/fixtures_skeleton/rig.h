/*
 * Gives loader tests one rig in two JSON layouts plus the atlas text its attachments look up. The
 * attachment paths "head", "arm" and "star" have to match region names in the atlas, and the
 * linked mesh finds its parent by skin and attachment name. The two rigs differ on purpose in hash
 * and version, and only the 4.x one has a path attachment in the "hit" slot.
 */
#pragma once
// One small rig written in both layouts of the skeleton format, and the atlas it draws from.
// Root with an arm (turned up) and a hand; a body quad, a hand mesh, a hit box; a second skin
// that swaps the hand for a linked mesh on another region; two animations.

namespace skeleton_test {

// Covers two pages, trimming and rotation. "head" is packed as 40 x 30 out of 50 x 36 with offset
// 4, 2, which leaves 50 - 40 - 4 = 6 on the other side and 36 - 30 - 2 = 4 in height. "arm" is 20
// x 60 but stored turned, so it covers 60 x 20 of the page from (100, 0). The blank line ends the
// first page.
inline const char* kRigAtlas = R"(
body.png
size: 200,100
format: RGBA8888
filter: Linear,Linear
repeat: none
head
  rotate: false
  xy: 10, 20
  size: 40, 30
  orig: 50, 36
  offset: 4, 2
  index: -1
arm
  rotate: true
  xy: 100, 0
  size: 20, 60
  orig: 20, 60
  offset: 0, 0
  index: -1

extra.png
size: 64,64
format: RGBA8888
filter: Linear,Linear
repeat: none
star
  rotate: false
  xy: 0, 0
  size: 64, 64
  orig: 64, 64
  offset: 0, 0
  index: -1
)";

// The arm is turned by 90 degrees, so the hand's x of 50 runs upwards and puts it at (10, 50). The
// "gloves" mesh lists no geometry because it borrows that of "fist" in the default skin. The
// "step" key gives only time and name, which leaves int 3 and "left" to come from the event
// itself.
inline const char* kRig4 = R"({
  "skeleton": { "hash": "h4", "spine": "4.1.24", "x": -5, "y": -6, "width": 100, "height": 200 },
  "bones": [
    { "name": "root" },
    { "name": "arm", "parent": "root", "x": 10, "length": 50, "rotation": 90 },
    { "name": "hand", "parent": "arm", "x": 50, "scaleX": 2, "transform": "noScale" }
  ],
  "slots": [
    { "name": "body", "bone": "root", "attachment": "body", "color": "ff000080" },
    { "name": "hand", "bone": "hand", "attachment": "fist", "blend": "additive" },
    { "name": "hit", "bone": "root", "attachment": "box" },
    { "name": "empty", "bone": "root", "attachment": null }
  ],
  "skins": [
    { "name": "default", "attachments": {
      "body": { "body": { "path": "head", "x": 1, "y": 2, "width": 50, "height": 36 } },
      "hand": { "fist": { "type": "mesh", "path": "arm", "uvs": [0, 0, 1, 0, 1, 1, 0, 1],
                          "triangles": [0, 1, 2, 2, 3, 0], "vertices": [0, 0, 10, 0, 10, 10, 0, 10],
                          "hull": 4, "color": "00ff00ff" } },
      "hit": { "box": { "type": "boundingbox", "vertexCount": 3, "vertices": [0, 0, 5, 0, 0, 5] },
               "path": { "type": "path", "vertexCount": 6, "vertices": [0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 3, 0], "lengths": [3] } }
    } },
    { "name": "gloves", "attachments": {
      "hand": { "fist": { "type": "linkedmesh", "path": "star", "parent": "fist", "skin": "default" } }
    } }
  ],
  "events": { "step": { "int": 3, "string": "left" } },
  "animations": {
    "wave": {
      "bones": { "arm": { "rotate": [ { "value": 0 }, { "time": 2, "value": 30 } ],
                          "translate": [ { "x": 4, "y": 8 } ] } },
      "events": [ { "time": 1, "name": "step" } ]
    },
    "idle": {
      "slots": { "body": { "rgba": [ { "time": 0.5, "color": "ffffffff" } ] } }
    }
  }
})";

// Here skins are an object keyed by name instead of an array, "inheritScale": false stands for
// "transform": "noScale", rotation keys use "angle", and the slot colour timeline is "color"
// instead of "rgba". The "empty" slot leaves its attachment out where the other string writes
// null; both mean that nothing is shown.
inline const char* kRig3 = R"({
  "skeleton": { "hash": "h3", "spine": "3.8.99", "x": -5, "y": -6, "width": 100, "height": 200 },
  "bones": [
    { "name": "root" },
    { "name": "arm", "parent": "root", "x": 10, "length": 50, "rotation": 90 },
    { "name": "hand", "parent": "arm", "x": 50, "scaleX": 2, "inheritScale": false }
  ],
  "slots": [
    { "name": "body", "bone": "root", "attachment": "body", "color": "ff000080" },
    { "name": "hand", "bone": "hand", "attachment": "fist", "blend": "additive" },
    { "name": "hit", "bone": "root", "attachment": "box" },
    { "name": "empty", "bone": "root" }
  ],
  "skins": {
    "default": {
      "body": { "body": { "path": "head", "x": 1, "y": 2, "width": 50, "height": 36 } },
      "hand": { "fist": { "type": "mesh", "path": "arm", "uvs": [0, 0, 1, 0, 1, 1, 0, 1],
                          "triangles": [0, 1, 2, 2, 3, 0], "vertices": [0, 0, 10, 0, 10, 10, 0, 10],
                          "hull": 4, "color": "00ff00ff" } },
      "hit": { "box": { "type": "boundingbox", "vertexCount": 3, "vertices": [0, 0, 5, 0, 0, 5] } }
    },
    "gloves": {
      "hand": { "fist": { "type": "linkedmesh", "path": "star", "parent": "fist", "skin": "default" } }
    }
  },
  "events": { "step": { "int": 3, "string": "left" } },
  "animations": {
    "wave": {
      "bones": { "arm": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 2, "angle": 30 } ],
                          "translate": [ { "time": 0, "x": 4, "y": 8 } ] } },
      "events": [ { "time": 1, "name": "step" } ]
    },
    "idle": {
      "slots": { "body": { "color": [ { "time": 0.5, "color": "ffffffff" } ] } }
    }
  }
})";

}  // namespace skeleton_test
