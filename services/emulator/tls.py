"""The emulator's own certificate authority and server certificate.

Both are made on first start and kept in the state folder, so a client configured with the CA
bundle keeps trusting the emulator across restarts. Private keys are written with mode 0600.
"""

import datetime
import ipaddress
import os
import ssl

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

CA_FILE = "ca.pem"
CA_KEY_FILE = "ca-key.pem"
SERVER_FILE = "server.pem"
SERVER_KEY_FILE = "server-key.pem"

_VALIDITY = datetime.timedelta(days=3650)


def _write_private(path, data):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "wb") as f:
        f.write(data)


def _write_public(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def _pem_key(key):
    return key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                             serialization.NoEncryption())


def make_ca(common_name):
    """A fresh self-signed CA: (certificate, private key)."""
    key = ec.generate_private_key(ec.SECP256R1())
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, common_name)])
    now = datetime.datetime.now(datetime.timezone.utc)
    cert = (x509.CertificateBuilder()
            .subject_name(name)
            .issuer_name(name)
            .public_key(key.public_key())
            .serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(minutes=5))
            .not_valid_after(now + _VALIDITY)
            .add_extension(x509.BasicConstraints(ca=True, path_length=0), critical=True)
            .add_extension(x509.KeyUsage(digital_signature=True, key_cert_sign=True, crl_sign=True,
                                         content_commitment=False, key_encipherment=False,
                                         data_encipherment=False, key_agreement=False,
                                         encipher_only=False, decipher_only=False), critical=True)
            .add_extension(x509.SubjectKeyIdentifier.from_public_key(key.public_key()),
                           critical=False)
            .sign(key, hashes.SHA256()))
    return cert, key


def _make_server(ca_cert, ca_key):
    key = ec.generate_private_key(ec.SECP256R1())
    now = datetime.datetime.now(datetime.timezone.utc)
    cert = (x509.CertificateBuilder()
            .subject_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "localhost")]))
            .issuer_name(ca_cert.subject)
            .public_key(key.public_key())
            .serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(minutes=5))
            .not_valid_after(now + _VALIDITY)
            .add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
            .add_extension(x509.SubjectAlternativeName([
                x509.DNSName("localhost"),
                x509.IPAddress(ipaddress.ip_address("127.0.0.1")),
            ]), critical=False)
            .add_extension(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.SERVER_AUTH]),
                           critical=False)
            .add_extension(x509.AuthorityKeyIdentifier.from_issuer_public_key(
                ca_key.public_key()), critical=False)
            .sign(ca_key, hashes.SHA256()))
    return cert, key


def write_ca(folder, file_name, common_name):
    """Writes a new CA certificate (no key) to folder/file_name; used for refusal tests."""
    cert, _ = make_ca(common_name)
    path = os.path.join(folder, file_name)
    _write_public(path, cert.public_bytes(serialization.Encoding.PEM))
    return path


def ensure_certificates(state_dir):
    """Creates the CA and server certificate when missing; returns the paths."""
    paths = {name: os.path.join(state_dir, name)
             for name in (CA_FILE, CA_KEY_FILE, SERVER_FILE, SERVER_KEY_FILE)}
    if not all(os.path.exists(p) for p in paths.values()):
        ca_cert, ca_key = make_ca("Cofferix emulator CA")
        server_cert, server_key = _make_server(ca_cert, ca_key)
        _write_private(paths[CA_KEY_FILE], _pem_key(ca_key))
        _write_private(paths[SERVER_KEY_FILE], _pem_key(server_key))
        _write_public(paths[SERVER_FILE], server_cert.public_bytes(serialization.Encoding.PEM))
        _write_public(paths[CA_FILE], ca_cert.public_bytes(serialization.Encoding.PEM))
    return paths


def server_context(paths):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.minimum_version = ssl.TLSVersion.TLSv1_2
    ctx.load_cert_chain(paths[SERVER_FILE], paths[SERVER_KEY_FILE])
    # Plain HTTP/1.1: the emulator answers 100 Continue and reads bodies the way it is written.
    ctx.set_alpn_protocols(["http/1.1"])
    return ctx
