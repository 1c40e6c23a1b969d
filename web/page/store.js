// The finished games, kept in the browser (IndexedDB): the engine gets them
// as its kelbook.pgn when its worker starts, and learns their openings.

const DB = 'kelvaris';
const STORE = 'games';
// The engine's book holds this many games; the newest are kept.
export const MAX_GAMES = 1000;

function open() {
  return new Promise((resolve, reject) => {
    const req = indexedDB.open(DB, 1);
    req.onupgradeneeded = () => req.result.createObjectStore(STORE, { autoIncrement: true });
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

function request(db, mode, f) {
  return new Promise((resolve, reject) => {
    const tx = db.transaction(STORE, mode);
    const req = f(tx.objectStore(STORE));
    tx.oncomplete = () => resolve(req && req.result);
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error);
  });
}

export class GameStore {
  constructor() {
    this.db = open();
  }

  // The games' PGN texts, oldest first.
  async all() {
    const db = await this.db;
    return (await request(db, 'readonly', (s) => s.getAll())) || [];
  }

  async add(pgn) {
    const db = await this.db;
    await request(db, 'readwrite', (s) => s.add(pgn));
    const keys = await request(db, 'readonly', (s) => s.getAllKeys());
    if (keys.length > MAX_GAMES) {
      const last = keys[keys.length - MAX_GAMES - 1];
      await request(db, 'readwrite', (s) => s.delete(IDBKeyRange.upperBound(last)));
    }
  }

  async clear() {
    const db = await this.db;
    await request(db, 'readwrite', (s) => s.clear());
  }
}

// The games as one PGN file, a blank line between them.
export function bookText(games) {
  return games.map((g) => g.trim() + '\n').join('\n');
}
