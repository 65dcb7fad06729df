"""What the end-to-end suite and the Wine tests read off a picture of the screen."""

from PIL import ImageChops


def distinct_colours(image):
    """Colours in the image, quantised to 5 bits a channel so that noise does not count."""
    small = image.convert("RGB").point(lambda v: v >> 3)
    return len(small.getcolors(maxcolors=1 << 16) or [])


# --- the frame against an independent rendering ---------------------------------------
#
# The reference (tests/e2e/picture_reference.cpp) draws the same cube from the same
# texture with the same filters through the same llvmpipe, from its own vertex table and
# matrices. What still differs is rounding: the program's vertices reach OpenGL through
# the stand-in's own matrix products (Direct3D's clip space and pixel centres turned into
# OpenGL's), the reference's through OpenGL's matrix stack, so positions and texture
# coordinates differ in their last bits, and llvmpipe's 8-bit filter weights then move a
# channel by 1 level of 255, now and then 2 (seen: 2 at most, on 0.01% of the pixels).
# In a 16-bit frame the same moves one level of that frame's channel: 8 of 255 for red
# and blue, 4 for green, and 1 more from widening 5 or 6 bits to 8.
CHANNEL_TOLERANCE = {32: (2, 2, 2), 16: (9, 5, 9)}
# A pixel whose centre lies exactly on an edge of a face goes to one face or the other
# by those last bits: such pixels may differ by anything. Seen: 4 to 47 in 300 000 to
# 1.3 million pixels, along the cube's edges; allowed: 1 in 5000 of the picture.
EDGE_PIXELS_PER = 5000


def reference_difference(picture, reference, colour_bits=32):
    """None when picture shows what reference does within llvmpipe's rounding (above);
    else a sentence saying how far apart they are."""
    if picture.size != reference.size:
        return "the picture is %d x %d, the reference %d x %d" % (picture.size + reference.size)
    difference = ImageChops.difference(picture.convert("RGB"), reference.convert("RGB"))
    over = None
    for channel, tolerance in zip(difference.split(), CHANNEL_TOLERANCE[colour_bits]):
        beyond = channel.point(lambda v, t=tolerance: 255 if v > t else 0)
        over = beyond if over is None else ImageChops.lighter(over, beyond)
    count = over.histogram()[255]
    allowed = picture.size[0] * picture.size[1] // EDGE_PIXELS_PER
    if count <= allowed:
        return None
    return ("%d pixels differ from the reference by more than %s levels of 255 (red, green, "
            "blue), where %d may (edge pixels), within %s" %
            (count, "/".join(map(str, CHANNEL_TOLERANCE[colour_bits])), allowed, over.getbbox()))
