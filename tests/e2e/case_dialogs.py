"""The program's dialogs answered from the keyboard, as on Windows, whether or not the
machine has zenity (see harness.zenity_states)."""

import os
import signal

from harness import (NO_SCENE_EN, NO_TEXTURE, QUESTION_EN, Case, find_dialog, reference_picture,
                     wait_for, zenity_states)

YES_MODE, NO_MODE = "full screen", "windowed"


class KeyboardAnswers(Case):

    ROWS = [
        # (what, init.txt, texture, [(dialog, keys pressed in it)], outcome)
        ("Y answers Yes", None, "copy", [(QUESTION_EN, ["y"])], YES_MODE),
        ("Enter answers Yes, the default", None, "copy", [(QUESTION_EN, ["Return"])], YES_MODE),
        ("N answers No", None, "copy", [(QUESTION_EN, ["n"])], NO_MODE),
        ("Tab then Enter answers No", None, "copy", [(QUESTION_EN, ["Tab", "Return"])], NO_MODE),
        ("failure messages: Enter, then Esc", b"fullscreen=n\n", None,
         [(NO_TEXTURE, ["Return"]), (NO_SCENE_EN, ["Escape"])], 1),
    ]

    def test_keys_answer_the_dialogs_with_and_without_zenity(self):
        for state, path, called in zenity_states():
            for what, init_txt, texture, dialogs, outcome in self.ROWS:
                with self.subTest("%s, %s" % (what, state)):
                    # Drawn first: a reference box shown later would take the keyboard.
                    for message, _keys in dialogs:
                        reference_picture(self.server, message)
                    run = self.start(init_txt, texture=texture,
                                     env=self.server.env(PATH=path))
                    try:
                        for message, keys in dialogs:
                            self.answer(run, message, keys)
                        self.assert_outcome(run, outcome)
                    finally:
                        run.close()
                    if called:
                        self.assertFalse(os.path.exists(called),
                                         "the dialog was handed to zenity")

    def answer(self, run, message, keys):
        dialog = run.wait_dialog(message[0])
        self.assert_dialog_says(dialog, message)
        # Without a window manager nothing gives the box the keyboard but the box.
        wait_for(dialog.has_focus, what="the dialog %r to take the keyboard" % message[0])
        for key in keys:
            self.server.hold_key(key)
        wait_for(dialog.gone, what="the dialog %r to close" % message[0])

    def assert_outcome(self, run, outcome):
        if outcome == YES_MODE:
            run.wait_full_screen()
        elif outcome == NO_MODE:
            run.wait_windowed(800, 600)
        else:
            self.assertEqual(run.exit_code(), outcome)
            return
        run.wait_cube()
        self.end_with_escape(run)


class Terminated(Case):

    def test_sigterm_takes_the_question_along_and_no_box_follows(self):
        run = self.start(None, texture=None)  # the texture message would come next
        dialog = run.wait_dialog(QUESTION_EN[0])
        run.process.send_signal(signal.SIGTERM)
        # The failed scene still ends the program with 1, its messages on standard
        # error only.
        self.assertEqual(run.exit_code(), 1)
        # The box goes with the program's connection, once its server has seen that
        # close: a compositor's picture shows it until the compositor's next frame,
        # which a loaded machine can hold back past the first look.
        wait_for(dialog.gone, what="the question to go with the program")
        self.assertIsNone(find_dialog(self.server, NO_TEXTURE[0]))
        self.assertIn("%s: %s" % NO_TEXTURE[:2], run.stderr().splitlines())


# The same on the compositors, where the boxes are in the compositor's picture: on
# their Xwayland, and with the program a Wayland client, where no X window names them
# (harness.PictureDialog).
COMPOSITOR_ROWS = ("mutter-wayland", "weston-xwayland", "gnome-shell-wayland", "kwin-wayland",
                   "mutter-wayland-native", "weston-wayland", "gnome-shell-wayland-native",
                   "kwin-wayland-native")


class KeyboardAnswersOnCompositors(KeyboardAnswers):
    group = "wm"
    desktops = COMPOSITOR_ROWS

    def setUp(self):
        super().setUp()
        # Where the compositor draws the pointer, over the box it would differ from
        # the reference's (each window asks for its own pointer).
        self.server.desktop.park_pointer()


class TerminatedOnCompositors(Terminated):
    group = "wm"
    desktops = COMPOSITOR_ROWS
