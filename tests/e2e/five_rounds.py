#!/usr/bin/env python3
"""Writes five_rounds.script beside this file: five rounds from launch, each
with real chains found on the live board, and the record each results screen
must leave. Each step replays the script so far headless and reads the board
from a dump (a run is deterministic), so the file must be written again when
the board's filling or scoring changes:

    tests/e2e/five_rounds.py BUILD/gloamhollow BUILD/assets
"""
import json, os, subprocess, sys, tempfile

PROG = ASSETS = WORK = ""
GAP = 1.0    # wait after each chain
STOP = 56    # no chain after this round second

def run(lines):
    subprocess.run(["rm", "-rf", WORK + "/data"])
    open(WORK + "/s.script", "w").write("\n".join(lines + ["dump cur.json", "quit"]) + "\n")
    r = subprocess.run([PROG, "--headless", "--data-dir", WORK + "/data", "--clock", "1700000000",
                        "--script", WORK + "/s.script", "--assets", ASSETS], cwd=WORK,
                       capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("run failed: " + r.stderr)
    return json.load(open(WORK + "/cur.json"))

def find_chain(board):
    """A path of 3 or 4 orthogonally adjacent plain tiles of one kind (the
    first of 4 found, else the last of 3)."""
    best = None
    def ok(c, r):
        t = board[c][r]
        return t and t.get("visible", True) and t["powerType"] == 0 and t["kind"] > 0
    for c in range(7):
        for r in range(8):
            if not ok(c, r):
                continue
            kind = board[c][r]["kind"]
            stack = [[(c, r)]]
            while stack:
                path = stack.pop()
                if len(path) >= 3 and (best is None or len(path) > len(best)):
                    best = path
                    if len(best) >= 4:
                        return best
                if len(path) == 4:
                    continue
                pc, pr = path[-1]
                for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    nc, nr = pc + dc, pr + dr
                    if 0 <= nc < 7 and 0 <= nr < 8 and (nc, nr) not in path and ok(nc, nr) \
                            and board[nc][nr]["kind"] == kind:
                        stack.append(path + [(nc, nr)])
    return best

def drag(path):
    pts = []
    for c, r in path:
        pts += ["%g" % (57 + 62 * c), "%g" % (105 + 62 * r)]
    return "drag " + " ".join(pts)

def has_image(node, name):
    if isinstance(node, dict):
        if node.get("image") == name or node.get("frame") == name:
            return True
        return any(has_image(ch, name) for ch in node.get("children", []))
    return False

def play_round(lines, k, limit, pause_at=None):
    d = run(lines)
    if has_image(d["scene"], "howtoplay_popup.png"):
        lines += ["# The instruction page: skip it.", "tap 240 108.5", "wait 2.5"]
    else:
        lines += ["# A hint picture for three seconds, then the board drops in.", "wait 5"]
    moves = 0
    while True:
        d = run(lines)
        if d["layer"]["roundSecond"] >= STOP or d["layer"]["roundOver"]:
            break
        if limit is not None and d["round"]["roundMatchCount"] >= limit:
            break
        path = find_chain(d["board"])
        if not path:
            lines += ["wait 0.5"]
            continue
        lines += [drag(path), "wait %g" % GAP]
        moves += 1
        if pause_at is not None and moves == pause_at:
            lines += ["# Pause and resume in the middle of the round.", "tap 433 690", "wait 1",
                      "dump r%dpause.json" % k, "tap 345 324", "wait 0.5"]
    # The last second of the clock, then time-up.
    while run(lines)["layer"]["roundSecond"] < 59:
        lines += ["wait 0.5"]
    lines += ["dump r%dlast.json" % k]
    m = run(lines)["round"]["roundMatchCount"]
    lines += ["wait 1.5", "dump r%dend.json" % k]
    d = run(lines)
    assert d["layer"]["roundOver"], d["layer"]["roundSecond"]
    # The caption and the fly-away, then the results screen's bar and any level popup.
    lines += ["wait 12", "dump r%d.json" % k]
    return m, d["round"]["roundScore"], d["round"]["roundMatchCount"]

def stars(m):
    table = {29: 80, 30: 85, 31: 90, 32: 95, 33: 100, 34: 102, 35: 104, 36: 106, 37: 108, 38: 110,
             39: 115, 40: 120, 41: 121, 42: 122, 43: 123, 44: 124, 26: 65, 27: 70, 28: 75}
    if m <= 4: return 0
    if m <= 16: return 25
    if m <= 20: return 30
    if m <= 22: return 50
    if m <= 25: return 60
    if m >= 45: return 125
    return table[m]

def threshold(L):
    if L == 1: return 150
    if L <= 10: return 250 + 125 * (L - 2)
    raise ValueError(L)

def bricks(L):
    return 1 if L <= 20 else 2 if L <= 30 else 3 if L <= 40 else 4

def write(body, counts):
    """The header, the script and the expectations of the settlement rules."""
    coins = high = held = gold = 0
    level, life, rounds = 1, 10, 1
    exp = []
    for k, (m, score, st) in enumerate(counts, 1):
        assert st == stars(m), (k, m, st)
        life -= 1
        rounds += 1
        coins += st
        high = max(high, score)
        held += st
        wrapped = False
        if held >= threshold(level):
            held -= threshold(level)
            level += 1
            gold += bricks(level)
            wrapped = True
        f = "r%d.json" % k
        exp += ["# Round %d: %d chains, %d stars, %d points." % (k, m, st, score),
                "# expect r%dlast.json round.roundMatchCount == %d" % (k, m),
                "# expect r%dend.json round.roundMatchCount == %d" % (k, st),
                "# expect r%dend.json round.roundScore == %d" % (k, score),
                "# expect %s scene.**.class contains \"GameOverLayer\"" % f,
                "# expect %s record.lastRoundScore == %d" % (f, score),
                "# expect %s record.global_HighScore == %d" % (f, high),
                "# expect %s record.global_TotalCoins == %d" % (f, coins),
                "# expect %s record.global_CurrentLevel == %d" % (f, level),
                "# expect %s record.global_CurrentLevelStarCount == %d" % (f, held),
                "# expect %s record.global_GoldBricks == %d" % (f, gold),
                "# expect %s record.global_Life == %d" % (f, life),
                "# expect %s record.global_GameRounds == %d" % (f, rounds)]
        if wrapped:
            exp += ["# expect %s scene.**.image contains \"level_popup.png\"" % f,
                    "# expect %s host.*.args contains \"Level %d Cleared\"" % (f, level - 1)]
        else:
            exp += ["# expect %s scene.**.image != \"level_popup.png\"" % f]
    exp += ["# Round 3 was paused and resumed.",
            "# expect r3pause.json scene.**.class contains \"PauseLayer\"",
            "# expect r3pause.json round.inputEnabled == false",
            "# The menus between the rounds start idle and show the record.",
            "# expect r3menu.json scene.**.class contains \"MenuLayer\"",
            "# expect r3menu.json scene.**.text contains \"x 8\"",
            "# expect r5menu.json scene.**.text contains \"x 6\"",
            "# expect final.json scene.**.class contains \"MenuLayer\"",
            "# expect final.json record.global_Life == %d" % life,
            "# expect final.json scene.**.text contains \"%d\"" % coins,
            "# With the clock moved past a period, the menu brings one life back.",
            "# expect regen.json record.global_Life == %d" % (life + 1),
            "# expect regen.json scene.**.text contains \"x %d\"" % (life + 1),
            "# expect regen.json audio.*.name contains \"Sounds/MATCH 3 LIFE GAIN 3 BELL.mp3\""]
    head = ["# Five rounds in a row from launch, by the menu's Play and the results",
            "# screen's play again in turn, with real chains on each board (found by",
            "# tests/e2e/five_rounds.py, which writes this file). After each round the",
            "# results screen settles the record: coins and level progress grow by the",
            "# round's stars, the high score keeps the best round, a cleared level adds",
            "# gold bricks, each round spends one life and counts in GameRounds.",
            "#",
            "# The wall clock is put back before each round from the second on, so no",
            "# life comes back meanwhile; at the end it is moved on a whole period.",
            "#"]
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "five_rounds.script")
    with open(out, "w") as f:
        f.write("\n".join(head + body + exp) + "\n")
    print("level %d, %d stars held, %d coins, %d bricks, high score %d, %d lives" % (level, held, coins, gold, high, life))

def main():
    lines = ["wait 3.5"]
    clocks = [None, 1700000010, 1700000020, 1700000030, 1700000040]
    # How each round is reached: from the menu, or by the results screen's play again.
    ways = ["menu", "again", "menu", "again", "menu"]
    counts = []
    # Chains per round (None: as many as the clock allows): 100, 70, 125, 25
    # and 125 stars clear level 1 in round 2 and level 2 in round 5, and the
    # short round 4 leaves the high score alone.
    limits = [33, 27, None, 10, None]
    for k in range(1, 6):
        way = ways[k - 1]
        if k > 1 and way == "menu":
            lines += ["tap 115 191", "wait 4", "dump r%dmenu.json" % k]
        if clocks[k - 1]:
            lines += ["clock =%d" % clocks[k - 1]]
        if way == "menu":
            lines += ["tap 250 413", "wait 1.5"]
        else:
            lines += ["tap 346 197", "wait 0.5"]
        counts.append(play_round(lines, k, limits[k - 1], pause_at=8 if k == 3 else None))
        print("round", k, counts[-1], file=sys.stderr)
    lines += ["tap 115 191", "wait 4", "dump final.json", "clock +150", "wait 1.5", "dump regen.json"]
    write(lines + ["quit"], counts)

if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    PROG, ASSETS = (os.path.abspath(a) for a in sys.argv[1:3])
    with tempfile.TemporaryDirectory(prefix="five_rounds.") as WORK:
        main()
