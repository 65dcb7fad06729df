"""What the end-to-end suite and the Wine tests read off a picture of the screen."""

from PIL import ImageChops, ImageFilter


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
# Along the cube's edges a pixel's colour may come from either side by those last bits:
# where two faces meet, and at the outline, where a face meets the face behind it at
# nearly the same depth (most with a 16-bit depth buffer). Such pixels may differ by
# anything; their number grows with the length of the edges, not with the picture.
# Seen: 1 to 76 in a picture whose cube has an outline of 1 200 to 3 000 pixels, at most
# 1 in 15 of it; allowed: 1 in 8 of the reference's outline.
OUTLINE_PIXELS_PER_EDGE_PIXEL = 8


def outline_length(picture):
    """Drawn pixels of picture with an undrawn (black) one among their 8 neighbours."""
    drawn = picture.convert("L").point(lambda v: 255 if v > 0 else 0)
    return ImageChops.subtract(drawn, drawn.filter(ImageFilter.MinFilter(3))).histogram()[255]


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
    allowed = outline_length(reference) // OUTLINE_PIXELS_PER_EDGE_PIXEL
    if count <= allowed:
        return None
    return ("%d pixels differ from the reference by more than %s levels of 255 (red, green, "
            "blue), where %d may (edge pixels), within %s" %
            (count, "/".join(map(str, CHANNEL_TOLERANCE[colour_bits])), allowed, over.getbbox()))
