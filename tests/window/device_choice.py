"""The drawing device under a real X server whose OpenGL is llvmpipe (a
software rasteriser): chosen by itself, the surface device draws, and the
screen shows the map; MAPGAME_DRAW chooses either device, each showing the
same map; a value it does not know is said on standard error in one line,
and the choice is then made by itself."""

import windowlib as wl


def device_of(program):
    """The device the probe says its map draws with."""
    def said():
        wl.check(program.alive(), "the program ended (status %s)\n%s"
                 % (program.proc.returncode, program.stderr_text()))
        return [line for line in program.lines() if line.startswith("Device ")]
    wl.wait_for(lambda: said(), 20, "the probe's device line")
    return said()[0].split(" ", 1)[1]


def run_with(session, setting):
    """Starts the probe with MAPGAME_DRAW set to setting (None: unset); the
    device it names, once its window shows the map, and the program."""
    session.env.pop("MAPGAME_DRAW", None)
    if setting is not None:
        session.env["MAPGAME_DRAW"] = setting
    program = session.start()
    device = device_of(program)
    wl.map_picture(session, program)
    return device, program


def chosen_by_itself(session):
    device, program = run_with(session, None)
    wl.check(device == "surface", "chosen by itself on llvmpipe: %r, not 'surface'" % device)
    program.kill()


def chosen_by_the_setting(session):
    for setting in ("renderer", "surface"):
        device, program = run_with(session, setting)
        wl.check(device == setting, "MAPGAME_DRAW=%s draws with %r" % (setting, device))
        program.kill()


def a_value_not_known_is_said(session):
    device, program = run_with(session, "gpu")
    wl.check(device == "surface", "MAPGAME_DRAW=gpu draws with %r, not by itself" % device)
    said = [line for line in program.stderr_text().splitlines() if "MAPGAME_DRAW" in line]
    wl.check(len(said) == 1 and "surface, renderer" in said[0],
             "standard error says %r" % said)
    program.kill()


if __name__ == "__main__":
    wl.main([chosen_by_itself, chosen_by_the_setting, a_value_not_known_is_said])
