"""Failed starts: the messages a person reads, and exit code 1."""

import os

from harness import (NO_DEVICE_EN, NO_DIRECT3D_EN, NO_SCENE_EN, NO_SCENE_SK, NO_TEXTURE,
                     QUESTION_EN, Case, Config, zenity_states)


def corrupt_jpeg():
    """The start of the real texture, then bytes that are no JPEG data."""
    with open(os.path.join(Config.data_dir, "textura.jpg"), "rb") as handle:
        head = handle.read(200)
    return head + bytes(range(256)) * 8


class TextureMissing(Case):

    ROWS = [
        # (what, texture, init.txt, the shell's message)
        ("missing", None, b"fullscreen=n\n", NO_SCENE_EN),
        ("empty", b"", b"fullscreen=n\n", NO_SCENE_EN),
        ("corrupt", "corrupt", b"fullscreen=n\n", NO_SCENE_EN),
        ("missing, Slovak", None, b"fullscreen=n\nlanguage=1\n", NO_SCENE_SK),
    ]

    def test_bad_texture_says_so_then_the_scene_fails_with_exit_code_1(self):
        for what, texture, init_txt, scene_message in self.ROWS:
            with self.subTest(what):
                if texture == "corrupt":
                    texture = corrupt_jpeg()
                run = self.start(init_txt, texture=texture)
                try:
                    dialog = run.wait_dialog(NO_TEXTURE[0])
                    self.assert_dialog_says(dialog, NO_TEXTURE)
                    dialog.dismiss()
                    dialog = run.wait_dialog(scene_message[0])
                    self.assert_dialog_says(dialog, scene_message)
                    # The window is gone before the shell's message shows.
                    self.assertEqual(self.server.program_windows(), [])
                    dialog.dismiss()
                    self.assertEqual(run.exit_code(), 1)
                finally:
                    run.close()


class DeviceRefused(Case):

    def test_refused_multisample_type_says_the_device_failed_with_exit_code_1(self):
        run = self.start(b"fullscreen=n\nmultisample=99\n")
        dialog = run.wait_dialog(NO_DEVICE_EN[0])
        self.assert_dialog_says(dialog, NO_DEVICE_EN)
        dialog.dismiss()
        self.assertEqual(run.exit_code(), 1)


class NoDisplay(Case):

    def test_without_a_display_message_1_goes_to_standard_error_with_exit_code_1(self):
        env = self.server.env()
        del env["DISPLAY"]
        run = self.start(b"fullscreen=n\n", env=env)
        self.assertEqual(run.exit_code(), 1)
        caption, first_line, second_line = NO_DIRECT3D_EN
        said = [line for line in run.stderr().splitlines() if first_line in line]
        self.assertEqual(len(said), 1, "standard error: %r" % run.stderr())
        self.assertIn(caption, said[0])
        self.assertIn(second_line, said[0], "the message is not on one line")

    def test_a_headless_driver_chosen_puts_every_message_on_standard_error(self):
        # SDL's offscreen driver shows nothing to anyone; zenity, were the box handed
        # to it, would fail there and the question would answer itself.
        for state, path, _called in zenity_states():
            with self.subTest(state):
                env = self.server.env(SDL_VIDEODRIVER="offscreen", PATH=path)
                del env["DISPLAY"]
                run = self.start(None, texture=None, env=env)
                self.assertEqual(run.exit_code(), 1)
                lines = run.stderr().splitlines()
                for caption, text, _style in (QUESTION_EN, NO_TEXTURE, NO_SCENE_EN):
                    self.assertIn("%s: %s" % (caption, text), lines, "standard error: %r" % lines)
