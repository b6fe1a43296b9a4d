# Sourced by the web build scripts: the environment Debian's emscripten needs
# here. Its JS tools need Debian's node modules (acorn) on NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
