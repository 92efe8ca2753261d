// SPDX-License-Identifier: GPL-3.0-or-later
// Chrome code run in Thunderbird over Marionette: what Thunderbird shows of the Local Folders
// and the work it does on them itself. Byte strings travel as strings of code points 0 to 255.

const { MailServices } = ChromeUtils.importESModule("resource:///modules/MailServices.sys.mjs");
const { MimeParser } = ChromeUtils.importESModule("resource:///modules/mimeParser.sys.mjs");

function folderNamed(name) {
  return MailServices.accounts.localFoldersServer.rootFolder.getChildNamed(name);
}

/** Opens the folder's summary; true when Thunderbird found it stale (or missing) and parsed the mailbox anew. */
function openFolder(folder) {
  return new Promise((resolve, reject) => {
    const listener = {
      OnStartRunningUrl() {},
      OnStopRunningUrl(url, status) {
        if (Components.isSuccessCode(status)) {
          resolve(true);
        } else {
          reject(new Error(`parsing ${folder.name} failed: 0x${(status >>> 0).toString(16)}`));
        }
      },
    };
    try {
      folder.QueryInterface(Ci.nsIMsgLocalMailFolder).getDatabaseWithReparse(listener, null);
      resolve(false);
    } catch (e) {
      if (e.result != Cr.NS_ERROR_NOT_INITIALIZED) {
        reject(e);
      }
    }
  });
}

/** The bytes Thunderbird reads for the message. */
function messageBytes(folder, hdr) {
  const stream = folder.getMsgInputStream(hdr, {});
  const binary = Cc["@mozilla.org/binaryinputstream;1"].createInstance(Ci.nsIBinaryInputStream);
  binary.setInputStream(stream);
  const chunks = [];
  try {
    for (let available; (available = binary.available()) > 0; ) {
      chunks.push(binary.readBytes(available));
    }
  } finally {
    stream.close();
  }
  return chunks.join("");
}

/** Every part of the message as Thunderbird's MIME parser sees it: number, raw header, raw body. */
function messageParts(bytes) {
  const parts = [];
  const byNumber = new Map();
  MimeParser.parseSync(
    bytes,
    {
      startPart(number, headers) {
        const part = { number, header: headers.rawHeaderText, body: "" };
        parts.push(part);
        byNumber.set(number, part);
      },
      deliverPartData(number, data) {
        byNumber.get(number).body += data;
      },
    },
    { bodyformat: "nodecode", strformat: "binarystring" }
  );
  return parts;
}

function messagesOf(folder) {
  return [...folder.msgDatabase.enumerateMessages()].map(hdr => {
    const shown = { id: hdr.messageId, subject: hdr.mime2DecodedSubject, flags: hdr.flags, size: hdr.messageSize };
    try {
      shown.bytes = messageBytes(folder, hdr);
    } catch (e) {
      return Object.assign(shown, { bytes: null, parts: [], error: String(e) });
    }
    return Object.assign(shown, { parts: messageParts(shown.bytes) });
  });
}

/** { name: { reparsed, messages } } for the named folders, opened one after the other. */
async function readFolders(names) {
  const shown = {};
  for (const name of names) {
    const folder = folderNamed(name);
    const reparsed = await openFolder(folder);
    shown[name] = { reparsed, messages: messagesOf(folder) };
  }
  return shown;
}

/** Copies every message of the source folder into each target folder, as a user's copy does. */
async function copyInto(source, targets) {
  const from = folderNamed(source);
  await openFolder(from);
  const messages = [...from.msgDatabase.enumerateMessages()];
  for (const target of targets) {
    const to = folderNamed(target);
    await openFolder(to);
    await new Promise((resolve, reject) => {
      MailServices.copy.copyMessages(from, messages, to, false, {
        QueryInterface: ChromeUtils.generateQI(["nsIMsgCopyServiceListener"]),
        onStartCopy() {},
        onProgress() {},
        setMessageKey() {},
        getMessageId() { return null; },
        onStopCopy(status) {
          Components.isSuccessCode(status) ? resolve() : reject(new Error(`copy into ${target} failed: ${status}`));
        },
      }, null, false);
    });
  }
}

/** Marks every other message unread and flagged; Thunderbird writes that into X-Mozilla-Status in place. */
async function changeFlags(name) {
  const folder = folderNamed(name);
  await openFolder(folder);
  const chosen = [...folder.msgDatabase.enumerateMessages()].filter((_, index) => index % 2 == 0);
  folder.markMessagesRead(chosen, false);
  folder.markMessagesFlagged(chosen, true);
  folder.msgDatabase.commit(Ci.nsMsgDBCommitType.kLargeCommit);
  return chosen.length;
}

/** Deletes the folder's first message and compacts the folder through Thunderbird's own call. */
async function deleteFirstAndCompact(name) {
  const folder = folderNamed(name);
  await openFolder(folder);
  const [first] = folder.msgDatabase.enumerateMessages();
  const deleted = first.messageId;
  folder.deleteMessages([first], null, true, false, null, false);
  const expunged = folder.expungedBytes;
  await new Promise((resolve, reject) => {
    folder.compact({
      OnStartRunningUrl() {},
      OnStopRunningUrl(url, status) {
        Components.isSuccessCode(status) ? resolve() : reject(new Error(`compacting ${name} failed: ${status}`));
      },
    }, null);
  });
  return { deleted, expunged, left: folder.expungedBytes };
}

function quit() {
  Services.startup.quit(Ci.nsIAppStartup.eAttemptQuit);
}

/** The profile's IMAP server. */
function imapServer() {
  return MailServices.accounts.allServers.find(s => s.type == "imap");
}

/** The INBOX of the IMAP server, once the server's folder list has named it. */
function imapInbox() {
  const inbox = imapServer().rootFolder.getChildNamed("INBOX");
  return inbox && inbox.getFlag(Ci.nsMsgFolderFlags.ImapPersonal) ? inbox.QueryInterface(Ci.nsIMsgImapMailFolder) : null;
}

/** Resolves when the URL that start(listener) runs has ended well. */
function urlEnded(what, start) {
  return new Promise((resolve, reject) => {
    start({
      OnStartRunningUrl() {},
      OnStopRunningUrl(url, status) {
        Components.isSuccessCode(status) ? resolve() : reject(new Error(`${what} failed: 0x${(status >>> 0).toString(16)}`));
      },
    });
  });
}

/**
 * Logs in with the password and, once the server's folder list is in (Thunderbird replaces the
 * INBOX it starts with by the server's), keeps INBOX for offline use and downloads it as the
 * offline sync does, again until all `count` messages are held offline or the seconds are up.
 * Returns what the offline copy holds: { path, messages }.
 */
async function downloadForOffline(password, count, seconds) {
  const { setTimeout } = ChromeUtils.importESModule("resource://gre/modules/Timer.sys.mjs");
  const pause = () => new Promise(resolve => setTimeout(resolve, 200));
  const deadline = Date.now() + seconds * 1000;
  const server = imapServer();
  server.password = password;
  server.performExpand(null);
  while (!imapInbox()) {
    if (Date.now() > deadline) {
      throw new Error(`after ${seconds} s, the server has listed no INBOX`);
    }
    await pause();
  }
  const inbox = imapInbox();
  inbox.setFlag(Ci.nsMsgFolderFlags.Offline);
  for (;;) {
    await urlEnded("updating INBOX", listener => inbox.updateFolderWithListener(null, listener));
    await urlEnded("downloading INBOX", listener => inbox.downloadAllForOffline(listener, null));
    const held = [...inbox.msgDatabase.enumerateMessages()].filter(hdr => hdr.flags & Ci.nsMsgMessageFlags.Offline);
    if (held.length == count) {
      return { path: inbox.filePath.path, messages: messagesOf(inbox) };
    }
    if (Date.now() > deadline) {
      throw new Error(`after ${seconds} s, ${held.length} of ${count} messages are held offline`);
    }
    await pause();
  }
}

/** What Thunderbird, offline, reads of the IMAP INBOX: { messages }. */
function readOffline() {
  Services.io.offline = true;
  return { messages: messagesOf(imapInbox()) };
}
