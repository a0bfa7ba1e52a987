#!/usr/bin/python3
"""The SMTP server behind the tests' SmtpSink fixture.

Listens on 127.0.0.1 at a port of its own choosing and works in one folder:
  port              the port, written once the server listens
  events            one line per connection ("CONNECT") and per command it answered
                    ("EHLO host", "MAIL FROM:<a>", "RCPT TO:<b>", "DATA", "RSET", "QUIT")
  messages/N.eml    a message's DATA bytes exactly as received (dot-unstuffed only)
  messages/N.env    its envelope: the MAIL FROM address, then one RCPT TO address a line
  reject-rcpt       addresses refused with 550 at RCPT TO, one a line (read on every RCPT)
  reject-data       if present, its first line is the reply to every message's DATA
  hold-after        if present, a number N: once N messages are kept, every later MAIL
                    is never answered (a server that hangs in the middle of a send)
  pause-after       if present, a number N: once N messages are kept, every later MAIL
                    waits for its answer for as long as the file is there
  drop-mail         if present, a number N: the N-th MAIL command since the server came
                    up drops its connection without an answer (once)
  reply-mail        if present, its first line is the reply to every MAIL (nothing kept)
  reject-data-for   addresses, one a line: a message to one of them is answered with
                    554 after its data, and not kept
  drop-after-data   addresses, one a line: the first message to each is kept, and its
                    connection dropped without an answer
  hold-after-data   addresses, one a line: the first message to each is kept, and never
                    answered
  late-after-data   lines "address reply": the first message to each address is answered
                    late with the reply: only once the client sends anything more on that
                    connection, opens another one or closes it (kept only for a 2xx reply,
                    at once). From the hold on, every line the client sends on that
                    connection is noted as "AFTER-HOLD line"; "HELD" marks the start of the
                    hold, "LATE reply" the answer going out, "HELD-CLOSED" the client's end

  received          every byte the server read from its clients, as its SMTP protocol
                    read it (after TLS, decrypted)

With --cert and --key the server speaks TLS: after STARTTLS (--tls starttls, offered in
EHLO; --require-starttls refuses every other command before it) or from the first byte
(--tls implicit). "STARTTLS" in events marks a finished handshake. With --user and
--password every mail needs a login (530 5.7.0 without it), offered only over TLS unless
--login-without-tls; each login tried is noted as "AUTH mechanism user ok|bad tls|plain"
(never its password). --hide-login leaves AUTH out of EHLO replies; --mechanisms names the
mechanisms offered (aiosmtpd's LOGIN and PLAIN by default).

Files are written whole (temporary name, then renamed): the .env before the .eml.
"""

import argparse
import asyncio
import os
import ssl
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def write_atomically(path, data):
    tmp = path + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(data)
    os.replace(tmp, path)


def raw(text):
    # aiosmtpd hands command arguments over as text decoded from ASCII.
    return text.encode('utf-8', errors='surrogateescape')


class Sink:
    def __init__(self, folder, args):
        self.args = args
        self.folder = folder
        self.messages = os.path.join(folder, 'messages')
        os.makedirs(self.messages, exist_ok=True)
        self.events = open(os.path.join(folder, 'events'), 'ab', buffering=0)
        self.received = open(os.path.join(folder, 'received'), 'ab', buffering=0)
        self.count = 0
        self.mails = 0
        self.dropped = set()  # addresses whose message was kept without an answer once
        self.holds = []  # the events that end the late answers' holds

    def event(self, line):
        self.events.write(line + b'\n')

    def read_lines(self, name):
        try:
            with open(os.path.join(self.folder, name), 'rb') as f:
                return [line.rstrip(b'\r\n') for line in f]
        except FileNotFoundError:
            return None

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        self.event(b'EHLO ' + raw(hostname))
        session.host_name = hostname
        if self.args.hide_login:
            responses = [r for r in responses if not r[4:].upper().startswith('AUTH')]
        return responses

    def handle_STARTTLS(self, server, session, envelope):
        self.event(b'STARTTLS')
        return True

    def over_tls(self, server):
        return self.args.tls == 'implicit' or server._tls_protocol is not None

    def authenticate(self, server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login == self.args.user.encode()
              and auth_data.password == self.args.password.encode())
        login = auth_data.login if isinstance(auth_data, LoginPassword) else b'?'
        self.event(b' '.join([b'AUTH', mechanism.encode(), login, b'ok' if ok else b'bad',
                              b'tls' if self.over_tls(server) else b'plain']))
        return AuthResult(success=ok, handled=False)

    async def handle_HELO(self, server, session, envelope, hostname):
        self.event(b'HELO ' + raw(hostname))
        session.host_name = hostname
        return '250 {}'.format(server.hostname)

    def number(self, name):
        lines = self.read_lines(name)
        try:
            return int(lines[0]) if lines else None
        except ValueError:
            return None

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        self.event(b' '.join([b'MAIL FROM:<' + raw(address) + b'>'] + [raw(o) for o in mail_options]))
        self.mails += 1
        if self.number('drop-mail') == self.mails:
            server.transport.abort()
            return '421 dropped'  # never reaches the client: the connection is gone
        hold = self.number('hold-after')
        if hold is not None and self.count >= hold:
            await asyncio.Event().wait()
        pause = self.number('pause-after')
        while pause is not None and self.count >= pause:
            await asyncio.sleep(0.01)
            pause = self.number('pause-after')
        reply = self.read_lines('reply-mail')
        if reply:
            return reply[0].decode('ascii', errors='replace')
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return '250 OK'

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        self.event(b' '.join([b'RCPT TO:<' + raw(address) + b'>'] + [raw(o) for o in rcpt_options]))
        if raw(address) in (self.read_lines('reject-rcpt') or []):
            return '550 5.1.1 <{}>: Recipient address rejected'.format(address)
        envelope.rcpt_tos.append(address)
        envelope.rcpt_options.extend(rcpt_options)
        return '250 OK'

    def late_reply(self, recipients):
        for line in self.read_lines('late-after-data') or []:
            address, _, reply = line.partition(b' ')
            if address in recipients and ('late', address) not in self.dropped:
                self.dropped.add(('late', address))
                return reply
        return None

    def stir(self):
        for held in self.holds:
            held.set()

    async def hold_late(self, server, reply):
        server.held = asyncio.Event()
        self.holds.append(server.held)
        self.event(b'HELD')
        await server.held.wait()
        self.event(b'LATE ' + reply)
        return reply.decode('ascii', errors='replace')

    async def handle_DATA(self, server, session, envelope):
        self.event(b'DATA')
        refusal = self.read_lines('reject-data')
        if refusal:
            return refusal[0].decode('ascii', errors='replace')
        recipients = [raw(r) for r in envelope.rcpt_tos]
        if set(recipients) & set(self.read_lines('reject-data-for') or []):
            return '554 5.7.1 Message refused'
        late = self.late_reply(recipients)
        if late is not None and not late.startswith(b'2'):
            return await self.hold_late(server, late)
        self.count += 1
        base = os.path.join(self.messages, '%06d' % self.count)
        envelope_lines = [raw(envelope.mail_from)] + [raw(r) for r in envelope.rcpt_tos]
        write_atomically(base + '.env', b''.join(line + b'\n' for line in envelope_lines))
        write_atomically(base + '.eml', envelope.original_content)
        for name in ('drop-after-data', 'hold-after-data'):
            once = [r for r in recipients
                    if r in (self.read_lines(name) or []) and (name, r) not in self.dropped]
            if once:
                self.dropped.update((name, r) for r in once)
                if name == 'drop-after-data':
                    server.transport.abort()
                    return '421 dropped'  # never reaches the client
                await asyncio.Event().wait()
        if late is not None:
            return await self.hold_late(server, late)
        return '250 OK: queued as %06d' % self.count

    async def handle_RSET(self, server, session, envelope):
        self.event(b'RSET')
        return '250 OK'

    async def handle_NOOP(self, server, session, envelope, arg):
        self.event(b'NOOP')
        return '250 OK'

    async def handle_QUIT(self, server, session, envelope):
        self.event(b'QUIT')
        return '221 Bye'


class CountingSMTP(SMTP):
    held = None  # set once a late answer holds this connection
    held_ended = False

    def connection_made(self, transport):
        if self.transport is None:  # not a STARTTLS upgrade of the same connection
            self.event_handler.event(b'CONNECT')
            self.event_handler.stir()
        super().connection_made(transport)

    def data_received(self, data):
        self.event_handler.received.write(data)
        if self.held is not None:
            for line in data.split(b'\r\n'):
                if line:
                    self.event_handler.event(b'AFTER-HOLD ' + line)
            self.held.set()
        super().data_received(data)

    def held_closed(self):
        if self.held is not None and not self.held_ended:
            self.held_ended = True
            self.event_handler.event(b'HELD-CLOSED')
            self.held.set()

    def eof_received(self):
        self.held_closed()
        return super().eof_received()

    def connection_lost(self, error):
        self.held_closed()
        super().connection_lost(error)


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--dir', required=True)
    parser.add_argument('--ident', required=True)
    parser.add_argument('--cert')
    parser.add_argument('--key')
    parser.add_argument('--tls', choices=['none', 'starttls', 'implicit'], default='none')
    parser.add_argument('--require-starttls', action='store_true')
    parser.add_argument('--user')
    parser.add_argument('--password')
    parser.add_argument('--login-without-tls', action='store_true')
    parser.add_argument('--hide-login', action='store_true')
    parser.add_argument('--mechanisms')
    args = parser.parse_args()
    sink = Sink(args.dir, args)
    loop = asyncio.get_running_loop()
    context = None
    if args.tls != 'none':
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
    options = dict(decode_data=False, hostname='127.0.0.1', ident=args.ident, loop=loop)
    if args.tls == 'starttls':
        options.update(tls_context=context, require_starttls=args.require_starttls)
    # Over TLS from the first byte aiosmtpd sees no STARTTLS, and would offer no login.
    options['auth_require_tls'] = args.tls != 'implicit' and not args.login_without_tls
    if args.user is not None:
        options.update(auth_required=True, authenticator=sink.authenticate)
    if args.mechanisms is not None:
        offered = set(args.mechanisms.split())
        options['auth_exclude_mechanism'] = [m for m in ('LOGIN', 'PLAIN') if m not in offered]
    # A login without TLS is what a test asks of this server.
    warnings.simplefilter('ignore')
    server = await loop.create_server(
        lambda: CountingSMTP(sink, **options), host='127.0.0.1', port=0,
        ssl=context if args.tls == 'implicit' else None)
    port = server.sockets[0].getsockname()[1]
    write_atomically(os.path.join(args.dir, 'port'), b'%d\n' % port)
    await server.serve_forever()


if __name__ == '__main__':
    asyncio.run(main())
