"""Scene "camera-panel-none" of the reference pictures (tools/make_reference_pictures.py draws it with its
Picture): the camera-capture panel's render callback called without a camera, for the callback shape from
(200, 100) to (440, 340) of the 640 x 448 stage, over a frame buffer filled with black. Without a camera the
panel is unplugged and draws nothing: the frame stays black, 640 x 448.
"""

WIDTH, HEIGHT = 640, 448


def camera_panel_none(picture_class):
    return picture_class(WIDTH, HEIGHT, (0, 0, 0))
