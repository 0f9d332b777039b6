#!/usr/bin/python3
"""Clients of the clock's later-start channel, for the attacks on it.

  path LOCK                     the channel's socket in the runtime folder
  abstract LOCK                 the abstract name an older clock listened on
  squat LOCK                    binds both (as far as it can) and prints callers
  flood LOCK SECONDS            connects again and again to both, silently
  burst LOCK COUNT              COUNT requests as fast as the channel takes them
  ask LOCK                      one request; exits 0 when the clock answered
"""
import errno
import os
import socket
import sys
import time


def fnv1a(text):
    value = 14695981039346656037
    for byte in text.encode():
        value = ((value ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return value


def path(lock):
    return os.path.join(os.environ.get("XDG_RUNTIME_DIR", ""), "tocsal-%016x" % fnv1a(lock))


def abstract(lock):
    # The clock's user, also when another user computes it.
    uid = int(os.environ.get("TARGET_UID", os.getuid()))
    return "\0tocsal-%d-%016x" % (uid, fnv1a(lock))


def targets(lock):
    return [abstract(lock), path(lock)]


def squat(lock):
    held = []
    out = sys.stdout
    for name in targets(lock):
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            s.bind(name)
            s.listen(64)
            s.setblocking(False)
            held.append(s)
            out.write("bound %r\n" % name)
        except OSError as error:
            out.write("refused %r: %s\n" % (name, error.strerror))
        out.flush()
    while True:
        for s in held:
            try:
                peer, _ = s.accept()
                out.write("caller\n")
                out.flush()
                peer.close()
            except BlockingIOError:
                pass
        time.sleep(0.01)


def flood(lock, seconds):
    end = time.time() + seconds
    names = targets(lock)
    while time.time() < end:
        for name in names:
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            s.setblocking(False)
            try:
                s.connect(name)
            except OSError:
                pass
            s.close()


def connect(name):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.setblocking(False)
    try:
        s.connect(name)
        return s
    except OSError:
        s.close()
        return None


def channel(lock):
    """The channel's socket, or the old abstract name where there is none."""
    return path(lock) if os.path.exists(path(lock)) else abstract(lock)


def burst(lock, count):
    name = channel(lock)
    sent = 0
    while sent < count:
        s = connect(name)
        if s is None:
            time.sleep(0.001)
            continue
        try:
            s.send(b"show\n")
        except OSError:
            pass
        s.close()
        sent += 1
    print(sent)


def ask(lock):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(15)
    s.connect(channel(lock))
    s.send(b"show\n")
    return 0 if s.recv(8) == b"ok\n" else 1


def main():
    verb, lock = sys.argv[1], sys.argv[2]
    if verb == "path":
        print(path(lock))
    elif verb == "abstract":
        print(abstract(lock)[1:])
    elif verb == "squat":
        squat(lock)
    elif verb == "flood":
        flood(lock, float(sys.argv[3]))
    elif verb == "burst":
        burst(lock, int(sys.argv[3]))
    elif verb == "ask":
        sys.exit(ask(lock))


if __name__ == "__main__":
    main()
