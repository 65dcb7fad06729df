"""Keys on the keyboard layouts people type on: the question's Y and N and the
wireframe's P are the letters the layout types, wherever their keys sit (German swaps
Y and Z, French moves A, Q, Z and W, Dvorak moves nearly every letter), as Windows'
virtual keys follow the layout."""

from harness import QUESTION_EN, Case, lit_fraction, wait_for, zenity_states


class KeyboardLayouts(Case):

    ROWS = [
        # (setxkbmap's layout and variant, the key answering the question, full screen)
        (["de"], "y", True),
        (["fr"], "n", False),
        (["us", "dvorak"], "y", True),
        (["us", "dvorak"], "n", False),
    ]

    def test_question_and_wireframe_keys_follow_the_layout(self):
        # Our own dialog, not one zenity draws with a keyboard handling of its own.
        _what, no_zenity, _called = zenity_states()[1]
        self.addCleanup(self.server.run, ["setxkbmap", "us"])
        for layout, key, full_screen in self.ROWS:
            with self.subTest(layout=" ".join(layout), key=key):
                self.server.run(["setxkbmap"] + layout)
                run = self.start(None, env=self.server.env(PATH=no_zenity))
                try:
                    dialog = run.wait_dialog(QUESTION_EN[0])
                    wait_for(dialog.has_focus, what="the question to take the keyboard")
                    self.server.hold_key(key)
                    wait_for(dialog.gone, what="the question to close")
                    if full_screen:
                        run.wait_full_screen()
                    else:
                        run.wait_windowed(800, 600)
                    run.wait_cube()
                    self.check_wireframe_while_p_is_held(run)
                    self.end_with_escape(run)
                finally:
                    run.close()

    def check_wireframe_while_p_is_held(self, run):
        box = run.client_box()
        solid = min(lit_fraction(self.server.grab(), box) for _ in range(3))
        run.focus()
        self.server.run(["xdotool", "keydown", "p"])
        try:
            wait_for(lambda: lit_fraction(self.server.grab(), box) < solid / 4,
                     what="a wireframe while P is held (lit fraction below %.3f)" % (solid / 4))
        finally:
            self.server.run(["xdotool", "keyup", "p"])
