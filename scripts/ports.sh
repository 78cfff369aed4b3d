# Loopback port helpers, sourced by the scripts that start local servers.
# free_port: prints a port nobody listens on. port_free P: succeeds when P can be bound.
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
port_free() { python3 -c 'import socket,sys; s=socket.socket(); s.bind(("127.0.0.1",int(sys.argv[1])))' "$1" 2>/dev/null; }
