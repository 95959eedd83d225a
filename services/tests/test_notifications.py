"""The notification service over the fixture's broker (notifications.py, broker.py): the issued
credentials, what the client user may publish, the events of the control route and of uploads,
and what the broker refuses. Every wait is bounded; none measures speed."""

import contextlib
import io
import json
import os
import queue
import signal
import socket
import ssl
import sys
import tempfile
import time
import unittest
import urllib.parse
import uuid

import paho.mqtt.client as paho

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from identity_fixtures import Item, Person, action, call  # noqa: E402
from test_emulator import INFO, PORT, request  # noqa: E402

import emulator_fixture  # noqa: E402  (test_emulator put the services folder on the path)

BOUND = 20  # seconds any one wait may take before the test fails
BROKER_PORT = int(INFO["broker_port"])


def pinned_context():
    """Trusts exactly the broker's certificate (broker_der), as the application pins it."""
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    with open(INFO["broker_der"], "rb") as f:
        context.load_verify_locations(cadata=f.read())
    context.verify_flags |= ssl.VERIFY_X509_PARTIAL_CHAIN
    return context


class Client:
    """A paho client of the fixture's broker whose events land in queues."""

    def __init__(self, username=None, password=None):
        self.connacks = queue.Queue()
        self.subscribed = queue.Queue()
        self.messages = queue.Queue()
        self.published = queue.Queue()
        self.mqtt = paho.Client(client_id=f"selftest-{uuid.uuid4().hex}", clean_session=True,
                                protocol=paho.MQTTv311)
        if username is not None:
            self.mqtt.username_pw_set(username, password)
        self.mqtt.tls_set_context(pinned_context())
        self.mqtt.on_connect = lambda c, u, flags, code: self.connacks.put(code)
        self.mqtt.on_subscribe = lambda c, u, mid, granted: self.subscribed.put(granted)
        self.mqtt.on_message = lambda c, u, message: self.messages.put(
            (message.topic, bytes(message.payload)))
        self.mqtt.on_publish = lambda c, u, mid: self.published.put(mid)

    def connect(self):
        """The CONNACK's code."""
        self.mqtt.connect("127.0.0.1", BROKER_PORT, keepalive=30)
        self.mqtt.loop_start()
        return self.connacks.get(timeout=BOUND)

    def subscribe(self, *topics):
        self.mqtt.subscribe([(t, 1) for t in topics])
        return self.subscribed.get(timeout=BOUND)

    def publish(self, topic, payload):
        self.mqtt.publish(topic, payload, qos=1).wait_for_publish(BOUND)

    def next_message(self):
        return self.messages.get(timeout=BOUND)

    def messages_until(self, last):
        """Every message up to and including the first for which last(topic, payload) holds."""
        seen = []
        while True:
            topic, payload = self.next_message()
            seen.append((topic, payload))
            if last(topic, payload):
                return seen

    def close(self):
        self.mqtt.disconnect()
        self.mqtt.loop_stop()


def installation(person):
    """Asks for broker credentials as an installation of its own; its uid and the answer."""
    uid = uuid.uuid4().hex.upper() * 2
    status, answer = person.call("POST", "/v1/notifications/tokens",
                                 {"app_user_uid": uid, "platform_id": 100})
    assert status == 200, answer
    return uid, answer


def event(payload):
    document = json.loads(payload)
    return document["message"]["data"]


class NotificationBrokerTest(unittest.TestCase):
    def setUp(self):
        self.clients = []
        self.person = Person(identity=False)
        self.uid, self.credentials = installation(self.person)

    def tearDown(self):
        for client in self.clients:
            client.close()

    def client(self, username=None, password=None):
        made = Client(username, password)
        self.clients.append(made)
        return made

    def issued_client(self):
        made = self.client(self.credentials["username"], self.credentials["password"])
        self.assertEqual(made.connect(), 0)
        return made

    def test_the_issued_credentials_name_the_broker_and_connect_with_the_pin(self):
        self.assertEqual(self.credentials["endpoint"], INFO["broker"])
        self.assertEqual(urllib.parse.urlsplit(INFO["broker"]).port, BROKER_PORT)
        self.issued_client()

    def test_the_client_user_writes_only_acknowledgements(self):
        watcher = self.issued_client()
        watcher.subscribe("item_share", "ack")
        writer = self.issued_client()
        message_id = str(uuid.uuid4())
        ack = json.dumps({"message_id": message_id, "track_type": "processed"},
                         separators=(", ", ": ")).encode()
        # One client's messages arrive in order: a forbidden one would come before the ack.
        writer.publish("item_share", b"forbidden " + message_id.encode())
        writer.publish("ack", ack)
        seen = watcher.messages_until(lambda topic, payload: payload == ack)
        self.assertEqual([t for t, p in seen if message_id.encode() in p], ["ack"])

        deadline = time.monotonic() + BOUND
        while True:
            status, answer = call("GET", f"/_emulator/notifications/acks?message_id={message_id}")
            self.assertEqual(status, 200)
            if answer["acks"] or time.monotonic() > deadline:
                break
            time.sleep(0.05)
        self.assertEqual([(a["topic"], a["payload"]) for a in answer["acks"]],
                         [("ack", ack.decode())])

    def test_the_publish_route_sends_the_event_document_to_each_installation(self):
        second_uid, _ = installation(self.person)
        watcher = self.issued_client()
        watcher.subscribe("item_share")
        attributes = {"locker_id": str(uuid.uuid4()), "user_email": "sharer@example.com"}
        status, answer = call("POST", "/_emulator/notifications/publish", {
            "user_id": self.person.number, "type": "item_share_create",
            "attributes": attributes})
        self.assertEqual(status, 200, answer)
        ids = answer["message_ids"]
        self.assertEqual(len(ids), 2)
        received = []
        while len(received) < 2:
            topic, payload = watcher.next_message()
            data = event(payload)
            if data["metadata"]["message_id"] in ids:
                received.append((topic, data))
        for topic, data in received:
            self.assertEqual(topic, "item_share")
            self.assertEqual(data["event"], {"type": "item_share_create",
                                             "attributes": attributes})
            self.assertIs(data["metadata"]["acked"], False)
            self.assertIsInstance(data["metadata"]["created_at"], int)
        self.assertEqual(sorted(d["metadata"]["target_uid"] for _, d in received),
                         sorted([self.uid, second_uid]))

    def test_the_publish_route_refuses_what_it_cannot_send(self):
        without = Person(identity=False)
        cases = [({"user_id": "no-such-user", "type": "t", "attributes": {}}, 404),
                 ({"user_id": without.number, "type": "t", "attributes": {}}, 404),
                 ({"user_id": self.person.number, "type": 7, "attributes": {}}, 400),
                 ({"user_id": self.person.number, "target_uid": self.uid, "type": "t"}, 400),
                 ({"user_id": self.person.number, "type": "t", "attributes": []}, 400)]
        for body, expected in cases:
            with self.subTest(body):
                status, answer = call("POST", "/_emulator/notifications/publish", body)
                self.assertEqual(status, expected)
                self.assertTrue(answer["message"])

    def test_an_upload_into_a_cloud_locker_tells_its_holders_installations_only(self):
        owner, member, stranger = Person(), Person(), Person(identity=False)
        locker = Item(owner)
        self.assertEqual(locker.share(owner, [member])[0], 200)
        owner_uid, _ = installation(owner)
        member_uid, _ = installation(member)
        stranger_uid, _ = installation(stranger)
        self.assertEqual(call("POST", "/_emulator/cloudstorage/lockers",
                              {"locker_id": locker.id, "user_id": str(owner.number)})[0], 201)
        watcher = self.issued_client()
        watcher.subscribe("cloud_sync")

        status, reply = owner.call("POST", "/v1/urls/uploads",
                                   {"uploadable_objects": [{"parts_count": 1}]})
        self.assertEqual(status, 200)
        upload = reply["uploads"][0]
        split = urllib.parse.urlsplit(upload["upload_parts"][0]["url"])
        self.assertEqual(split.port, PORT)
        status, head, _ = request("PUT", split.path + "?" + split.query, body=b"content")
        self.assertEqual(status, 200)
        etag = next(line.split(": ", 1)[1] for line in head.split("\r\n")
                    if line.lower().startswith("etag:"))
        status, _ = owner.call("POST", "/v1/uploaded-objects", {"creatable_objects": [
            {"completed_upload_parts": [{"etag": etag, "part_number": 1}],
             "locker_id": locker.id, "upload_id": upload["upload_id"]}]})
        self.assertEqual(status, 200)

        # A marker after the upload's events: what came before it is all they sent.
        marker = str(uuid.uuid4())
        self.assertEqual(call("POST", "/_emulator/notifications/publish", {
            "target_uid": stranger_uid, "type": "sync_cloud_files",
            "attributes": {"locker_id": marker}})[0], 200)
        seen = watcher.messages_until(
            lambda topic, payload: event(payload)["event"]["attributes"].get("locker_id") == marker)
        sync = [event(p) for t, p in seen
                if event(p)["event"]["attributes"].get("locker_id") == locker.id]
        self.assertEqual(sorted(d["metadata"]["target_uid"] for d in sync),
                         sorted([owner_uid, member_uid]))
        for data in sync:
            self.assertEqual(data["event"], {"type": "sync_cloud_files",
                                             "attributes": {"locker_id": locker.id}})
        self.assertTrue(all(t == "cloud_sync" for t, _ in seen))

    def test_anonymous_and_plain_connections_are_refused(self):
        self.assertEqual(self.client().connect(), 5)  # not authorised
        wrong = self.client(self.credentials["username"], "not-the-password")
        self.assertEqual(wrong.connect(), 5)
        # A CONNECT without TLS: the broker closes without a CONNACK.
        connect = b"\x10\x12\x00\x04MQTT\x04\x02\x00\x3c\x00\x06plain!"
        with socket.create_connection(("127.0.0.1", BROKER_PORT), timeout=BOUND) as plain:
            plain.sendall(connect)
            try:
                answer = plain.recv(16)
            except ConnectionResetError:
                answer = b""
        self.assertFalse(answer.startswith(b"\x20"))



class ShareEventsTest(unittest.TestCase):
    """Each share operation tells the user it concerns, on that user's installation only."""

    SHARES = "/v2/users/identities/items/shares"

    def setUp(self):
        self.owner, self.recipient = Person(), Person()
        self.uids = {}
        for name, person in (("owner", self.owner), ("recipient", self.recipient)):
            self.uids[installation(person)[0]] = name
        watching = Person(identity=False)
        self.marker_uid, credentials = installation(watching)
        self.watcher = Client(credentials["username"], credentials["password"])
        self.assertEqual(self.watcher.connect(), 0)
        self.watcher.subscribe("item_share")

    def tearDown(self):
        self.watcher.close()

    def events_of(self, item_id, act):
        """(installation, type, "user_email") of the events of `item_id` that `act` sent."""
        act()
        # One publisher, one topic: what came before the marker is all the act sent.
        marker = str(uuid.uuid4())
        self.assertEqual(call("POST", "/_emulator/notifications/publish", {
            "target_uid": self.marker_uid, "type": "item_share_create",
            "attributes": {"locker_id": marker}})[0], 200)
        seen = self.watcher.messages_until(
            lambda topic, payload: event(payload)["event"]["attributes"].get("locker_id") == marker)
        found = []
        for _, payload in seen:
            data = event(payload)
            attributes = data["event"]["attributes"]
            if attributes.get("locker_id") == item_id:
                self.assertEqual(attributes["item_ids"], [item_id])
                found.append((self.uids.get(data["metadata"]["target_uid"], "someone else"),
                              data["event"]["type"], attributes["user_email"]))
        return found

    def answer(self, word, item):
        headers, signature = action(self.recipient, word, item.id)
        body = {"identity_key_id": self.recipient.key_id,
                "items": [{"item_id": item.id, "always": False, "action_signature": signature}]}
        self.assertEqual(self.recipient.call("POST", f"{self.SHARES}/{word}", body, headers)[0],
                         200)

    def remove(self, item):
        headers, signature = action(self.owner, "remove", item.id)
        self.assertEqual(self.owner.call("DELETE", "/v2/users/identities/items/share", [{
            "item_id": item.id, "identity_key_id": self.owner.key_id,
            "action_signature": signature, "keys": [{"identity_key_id": self.recipient.key_id}],
            "pending": []}], headers)[0], 200)

    def leave(self, item):
        headers, signature = action(self.recipient, "remove-all", item.id)
        self.assertEqual(self.recipient.call("DELETE", "/v2/users/identities/items/share/all", [{
            "item_id": item.id, "identity_key_id": self.recipient.key_id,
            "action_signature": signature}], headers)[0], 200)

    def share(self, item, invited=()):
        """Shares with the recipient and invites the addresses."""
        self.assertEqual(item.share(self.owner, [self.recipient], list(invited))[0], 200)

    def test_each_operation_publishes_to_the_addressed_user_only(self):
        owner, recipient = self.owner.email, self.recipient.email
        accepted, rejected, left = Item(self.owner), Item(self.owner), Item(self.owner)
        self.assertEqual(
            self.events_of(accepted.id, lambda: self.share(accepted, ["nobody@example.com"])),
            [("recipient", "item_share_create", owner)])
        self.assertEqual(self.events_of(accepted.id, lambda: self.answer("accept", accepted)),
                         [("owner", "item_share_accept", recipient)])
        self.assertEqual(self.events_of(accepted.id, lambda: self.remove(accepted)),
                         [("recipient", "item_share_remove", owner)])
        for item in (rejected, left):
            self.assertEqual(self.events_of(item.id, lambda: self.share(item)),
                             [("recipient", "item_share_create", owner)])
        self.assertEqual(self.events_of(rejected.id, lambda: self.answer("reject", rejected)),
                         [("owner", "item_share_reject", recipient)])
        self.assertEqual(self.events_of(left.id, lambda: self.leave(left)),
                         [("owner", "item_share_remove", recipient)])

    def test_an_identity_for_an_invited_address_tells_the_sharer(self):
        address = f"{uuid.uuid4().hex}@example.com"
        item = Item(self.owner)
        self.assertEqual(item.share(self.owner, [], [address.upper()])[0], 200)
        invited = Person(identity=False, email=address)
        self.uids[installation(invited)[0]] = "invited"

        def make_identity():
            status, answer = invited.call("POST", "/v2/users/identities", {
                "identity_id": invited.uuid, "keys": [invited.key_record()]})
            self.assertEqual(status, 201, answer)

        self.assertEqual(self.events_of(item.id, make_identity),
                         [("owner", "item_share_new_pending", address)])


class BrokerLifetimeTest(unittest.TestCase):
    def test_the_broker_ends_with_an_emulator_that_stops_without_the_fixture(self):
        with tempfile.TemporaryDirectory() as folder:
            state = os.path.join(folder, "state")
            with contextlib.redirect_stdout(io.StringIO()):
                emulator_fixture.start(state)
            try:
                info = emulator_fixture.read_info(os.path.join(state, "emulator.info"))
                broker = int(info["broker_pid"])
                self.assertTrue(emulator_fixture._alive(broker))
                # as when its lifetime ends: the emulator stops by itself, the fixture never runs
                os.kill(int(info["pid"]), signal.SIGTERM)
                deadline = time.monotonic() + BOUND
                while emulator_fixture._alive(broker) and time.monotonic() < deadline:
                    time.sleep(0.05)
                self.assertFalse(emulator_fixture._alive(broker))
            finally:
                emulator_fixture.stop(state)


if __name__ == "__main__":
    unittest.main()
