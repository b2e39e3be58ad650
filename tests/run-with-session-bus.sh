#!/bin/bash
# Runs the command with a private D-Bus session bus of its own, as a desktop session has one.
exec dbus-run-session -- "$@"
