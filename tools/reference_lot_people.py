"""The sample family's people in the sample lot's scenes ("sample-lot", "sample-lot-afternoon" and the pictures
made from them, tools/make_reference_pictures.py): where the run has them at each compared frame, which way they
face and the animations that pose their bodies there.

How they get there. The person main tree (tools/sample_disc/trees.txt) puts each with the location search's
nearest-free method from the chair's tile (12, 11): the first person (Ada) on tile (11, 11), the second (Ben)
on (13, 11), the tiles between lying in the bathroom. Each then chooses an interaction on its own (the toilet,
in the bathroom, at first) whose action tree walks the person up to the object before its animation plays: the
route request finds the target in another room and takes the bathroom's door (house.txt), whose passage tree
walks the person onto the door's tile (10, 11) and steps it across the wall into the bathroom; there a route
within the room takes it beside the toilet. The animation controller turns a person in place first (the turn
of the people's animation table, phase 1), walks it (the walk cycle, phase 3), hops it over a route shorter
than a tile (phase 2), and once the person idles again plays its idles. The walks, turns and hops hold the body
at rest (animations.txt: the spine's curve at zero, the root held where it starts); the idles sway the spine.

For each compared frame (keyed by its game seconds after the family's morning), in the order the level draws
them: whether it is the second person; where the controller places it, in the engine's world x and y (tile y
and tile x, in tiles: the controller's fine units / 16); its facing (the controller's matrix turns the body,
which faces +y in its own axes, by it about z); and the layers that pose it, each (animation id, time in the
animation's frames, weight): the first the main track, every later one blended over what lies below by its
weight (a track fading out of the player's stack over the main one, or a pose of a named slot). The values are
the run's after the update of the game frame numbered as the dumped one.

At the first frame (dump 562) Ada hops the last fraction of a tile onto the door's tile and Ben walks towards
the door. At the afternoon frame (dump 622) Ada has passed the door and walks in
the bathroom; Ben stands on the door's tile, back on his idle (the first animation, played again from the idle
track) while his walk fades out over it, with the bad-mood pose on the head (which holds the head at rest).
"""

import reference_anim

WALK = 0x8BBDF6F8         # the walk cycle (entries 18, 20, 59, 74)
HOP = 0xB02E3940          # the short hop (entries 39 .. 44)
FIRST_IDLE = 0xC00A15D1   # the first animation, also the idles of the idle styles (entry 1 ...)
BAD_MOOD = 0xF4E342DB     # the bad-mood pose, frozen on the head

# Game seconds after the morning of the two compared frames (make_reference_pictures.py's SAMPLE_LOT_SECONDS_IN
# and SAMPLE_LOT_AFTERNOON_SECONDS_IN).
FIRST_FRAME_SECONDS, AFTERNOON_SECONDS = 70, 182

PEOPLE = {
    FIRST_FRAME_SECONDS: (
        (True, (10.932463646, 13.242028236), 1.99742377, ((WALK, 6.10000944, 1.0),)),
        (False, (11.5, 10.539993286), 1.57079637, ((HOP, 10.79999542, 1.0),)),
    ),
    AFTERNOON_SECONDS: (
        (True, (11.37931633, 10.609713554), -2.30861139,
         ((FIRST_IDLE, 2.39999986, 1.0), (WALK, 16.10002518, 0.81064647), (BAD_MOOD, 0.0, 0.121755))),
        (False, (12.173013687, 10.5), -1.57079637, ((WALK, 7.30000925, 1.0),)),
    ),
}


def people(seconds_in):
    """The people of the frame `seconds_in` game seconds after the morning: (second, (x, y), facing, layers)."""
    return PEOPLE[seconds_in]


def own_translations(sources, animation_id, time):
    """Each skeleton bone's own translation from its rest place at `time` of the animation, None for a bone the
    animation has no curve for."""
    parents = reference_anim.skeleton_parents(sources)
    _frames, _fps, curves = reference_anim.read_animations(sources)[animation_id]
    own = [None] * len(parents)
    for (bone, _channel), keys in curves.items():
        own[bone] = reference_anim.curve_at(keys, time)
    return own


def bone_offsets(sources, layers):
    """Each bone moved from its rest place by the layers: the bones' own translations of the first layer (at
    rest where it has no curve), each later layer's blended over them by its weight on the bones it has curves
    for (linearly, as the player blends a bone's translation; the mood and hold poses' masks and a fading
    track's bones alike), then summed down the skeleton as reference_anim.bone_offsets sums them."""
    own = None
    for animation_id, time, weight in layers:
        layer = own_translations(sources, animation_id, time)
        if own is None:
            own = [over if over is not None else (0.0, 0.0, 0.0) for over in layer]
        else:
            own = [below if over is None else tuple(a + (b - a) * weight for a, b in zip(below, over))
                   for below, over in zip(own, layer)]
    moved = []
    for bone, parent in enumerate(reference_anim.skeleton_parents(sources)):
        up = moved[parent] if parent >= 0 else (0.0, 0.0, 0.0)
        moved.append(tuple(u + o for u, o in zip(up, own[bone])))
    return moved
