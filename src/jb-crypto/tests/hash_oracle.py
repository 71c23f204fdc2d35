#!/usr/bin/python3
"""Reference digests for the hash writer tests.

  hash_oracle.py batch LIST     one request per line of LIST, one hex answer
                                per line on standard output:
      digest ALGO FILE
      hmac ALGO KEYFILE DATAFILE

ALGO: adler32 crc32 md5 sha1 sha224 sha256 sha384 sha512 whirlpool.
Checksums are given as their 4 bytes big-endian. Whirlpool digests come from
the rhash command-line tool; its HMAC is the RFC 2104 construction over
rhash's digests. The checksums' HMAC uses their 1-byte block (a longer key is
replaced by the first byte of its checksum).
"""
import hashlib
import hmac
import struct
import subprocess
import sys
import zlib


def whirlpool(data):
    out = subprocess.run(["rhash", "--whirlpool", "-"], input=data, stdout=subprocess.PIPE, check=True).stdout
    return bytes.fromhex(out.split()[0].decode())


def digest(algo, data):
    if algo == "adler32":
        return struct.pack(">I", zlib.adler32(data))
    if algo == "crc32":
        return struct.pack(">I", zlib.crc32(data))
    if algo == "whirlpool":
        return whirlpool(data)
    return hashlib.new(algo, data).digest()


BLOCK = {"adler32": 1, "crc32": 1, "whirlpool": 64, "sha384": 128, "sha512": 128}


def generic_hmac(algo, key, data):
    block = BLOCK.get(algo, 64)
    if len(key) > block:
        key = digest(algo, key)
    key = key[:block].ljust(block, b"\0")
    inner = digest(algo, bytes(b ^ 0x36 for b in key) + data)
    return digest(algo, bytes(b ^ 0x5C for b in key) + inner)


def do_hmac(algo, key, data):
    if algo in ("md5", "sha1", "sha224", "sha256", "sha384", "sha512"):
        return hmac.new(key, data, algo).digest()
    return generic_hmac(algo, key, data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    if sys.argv[1] != "batch":
        sys.exit("usage: hash_oracle.py batch LIST")
    with open(sys.argv[2]) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            if parts[0] == "digest":
                print(digest(parts[1], read(parts[2])).hex())
            elif parts[0] == "hmac":
                print(do_hmac(parts[1], read(parts[2]), read(parts[3])).hex())
            else:
                sys.exit("bad request " + line)


if __name__ == "__main__":
    main()
