# Starts the program in a temporary program folder whose "tabfile.kez" holds N saved tabs and
# prints the seconds until its window exists (its instance socket serves) and until a close
# request is answered (the shutdown's writes).
# Usage: python3 bench/starttabs.py <executable> <tabs>
import os, shutil, socket, subprocess, sys, tempfile, time

exe, count = sys.argv[1], int(sys.argv[2])
root = tempfile.mkdtemp(prefix="xz-starttabs-")
try:
    shutil.copy(exe, root + "/xingzhou")
    for sub in ("home/.config", "tmp", "runtime", "tabs"):
        os.makedirs(root + "/" + sub)
    os.chmod(root + "/runtime", 0o700)
    lines = ["[设置]", "浏览方式=6", "[标签]"]
    for i in range(count):
        os.makedirs("%s/tabs/t%05d" % (root, i))
        lines.append("t%05d=%s/tabs/t%05d" % (i, root, i))
    with open(root + "/tabfile.kez", "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=root + "/home",
               XDG_CONFIG_HOME=root + "/home/.config", XDG_RUNTIME_DIR=root + "/runtime",
               TMPDIR=root + "/tmp")
    path = root + "/runtime/xingzhou/instance"
    started = time.time()
    process = subprocess.Popen([root + "/xingzhou"], env=env, cwd=root,
                               stderr=subprocess.DEVNULL)
    connection = None
    while connection is None and time.time() - started < 300:
        try:
            connection = socket.socket(socket.AF_UNIX)
            connection.connect(path)
        except OSError:
            connection = None
            time.sleep(0.01)
    if connection is None:
        process.kill()
        sys.exit("no window after 300 s")
    shown = time.time()
    connection.sendall(b"close\n")
    connection.recv(100)
    closed = time.time()
    process.wait()
    print("tabs=%d start_s=%.2f close_s=%.2f" % (count, shown - started, closed - shown))
finally:
    shutil.rmtree(root)
