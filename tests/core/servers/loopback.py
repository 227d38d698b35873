"""What the loopback test servers share: ending with the test that started them, and TLS."""
import os
import ssl
import threading
import time

last_sni = None


def end_with_parent():
    """Ends this process once the process that started it is gone."""
    parent = os.getppid()

    def watch():
        while os.getppid() == parent:
            time.sleep(0.2)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()


def tls_context(cert, key):
    """A server context presenting the given certificate; it notes the server name asked for."""
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)

    def remember_sni(sock, name, ctx):
        global last_sni
        last_sni = name

    context.sni_callback = remember_sni
    return context
