"""The walker example in a real window while its view scrolls: every
picture taken while an arrow key (or two of them, diagonally) is held
shows the walker and its line of text, which each tick draws after painting
the map and before presenting. A frame of the map alone must never reach the
screen."""

import time

import windowlib as wl
from walker_scrolling import WIDTH, HEIGHT, walker_faults

SHOTS = 30


def overlay_in_every_picture(session):
    program = session.start()

    def find():
        return session.visible_window(program, "Walker")

    session.settled_screenshot(find, WIDTH, HEIGHT, accept=lambda shot: not walker_faults(shot),
                               timeout=20, what="the walker on the map")
    window = find()
    for keys in (["Right"], ["Left", "Down"], ["Up"]):
        for key in keys:
            session.xdotool("keydown", key)
        try:
            # The view is moving once the picture changes.
            first = session.screenshot(window, WIDTH, HEIGHT)
            wl.wait_for(lambda: session.screenshot(window, WIDTH, HEIGHT) != first, 10,
                        "the view to move while %s is held" % "+".join(keys))
            shots = []
            for _ in range(SHOTS):
                shots.append(session.screenshot(window, WIDTH, HEIGHT))
                time.sleep(0.01)  # spreads the pictures over more ticks
        finally:
            for key in keys:
                session.xdotool("keyup", key)
        bad = [(index, walker_faults(shot)) for index, shot in enumerate(shots)
               if walker_faults(shot)]
        print("%s held: %d distinct pictures of %d, %d without the overlay"
              % ("+".join(keys), len(set(shots)), SHOTS, len(bad)), flush=True)
        wl.check(len(set(shots)) > SHOTS // 3,
                 "the view hardly moved while %s was held" % "+".join(keys))
        wl.check(not bad, "%d of %d pictures taken while %s was held lack the overlay; "
                 "the first (number %d): %s" % (len(bad), SHOTS, "+".join(keys), bad[0][0] if bad
                                                else 0, "; ".join(bad[0][1]) if bad else ""))
    wl.check(program.alive(), "the walker ended while walking")


if __name__ == "__main__":
    wl.main([overlay_in_every_picture])
