"""mapgame's view scrolls while a direction key is held and stops at the
map's edge: the screen is read back and compared with earlier views. The
letter keys are the keys that type those letters in the keyboard layout,
also after the layout changes while the program runs."""

import windowlib as wl

HOLD = 1.5  # seconds; the edge is 23 columns or 29 rows (about 0.5 s) away


def held(session, program, key):
    """Holds the key down, then returns the view once it has settled. Every
    view, at an edge or not, shows the full picture grid."""
    session.hold_key(key, HOLD)
    return wl.map_picture(session, program)[1]


def scrolling_to_the_edges_and_back(session):
    program = session.start()
    first = wl.map_picture(session, program)[1]

    # The arrow keys, one axis after the other.
    for forward, back, axis in (("Right", "Left", "right"), ("Down", "Up", "bottom")):
        edge = held(session, program, forward)
        wl.check(edge != first, "holding %s did not change the view" % forward)
        wl.check(held(session, program, forward) == edge,
                 "holding %s again changed the view: it did not stop at the %s edge"
                 % (forward, axis))
        wl.check(held(session, program, back) == first,
                 "holding %s did not bring back the first view" % back)
        if forward == "Right":
            right_edge = edge
        else:
            bottom_edge = edge

    # The letter keys (L, H) and the numeric pad (2, 8) move it the same way.
    for key, expected, which in (("l", right_edge, "the view at the right edge"),
                                 ("h", first, "the first view"),
                                 ("KP_2", bottom_edge, "the view at the bottom edge"),
                                 ("KP_8", first, "the first view")):
        wl.check(held(session, program, key) == expected,
                 "holding %s did not give %s, as the arrow key does" % (key, which))

    wl.check(program.alive(), "the program ended while scrolling")


def letters_follow_the_layout(session):
    # xdotool presses the key that types the letter in the layout in use:
    # under Dvorak, l is where US has P and h where US has J.
    session.run(["setxkbmap", "-layout", "us", "-variant", "dvorak"])
    program = session.start()
    first = wl.map_picture(session, program)[1]
    right_edge = held(session, program, "l")
    wl.check(right_edge != first, "under Dvorak, holding the key that types l did not "
             "change the view")
    wl.check(held(session, program, "h") == first,
             "under Dvorak, holding the key that types h did not bring back the first view")

    # Back to US while the program runs: the letters move with the layout.
    session.run(["setxkbmap", "-layout", "us"])
    wl.check(held(session, program, "l") == right_edge,
             "after the switch to US, holding l did not give the view at the right edge")
    wl.check(held(session, program, "h") == first,
             "after the switch to US, holding h did not bring back the first view")
    wl.check(program.alive(), "the program ended while scrolling")


if __name__ == "__main__":
    wl.main([scrolling_to_the_edges_and_back, letters_follow_the_layout])
