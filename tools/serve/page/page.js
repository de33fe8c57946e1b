// The page of "velmora serve": the document as the client reads it, and edits of its host
// lists through the tool's edit session (preview = the dry run, save = the write).
'use strict';

const HOST_LISTS = [
  { key: 'site', element: 'Site' },
  { key: 'vipSite', element: 'VipSite' },
  { key: 'vipSite2', element: 'VipSite2' },
];
// What a new row holds: the defaults of the writing commands.
const HOST_DEFAULTS = { port: 7708 };

const state = {
  doc: null,        // the last answer of /api/document
  tag: null,        // the classification shown
  list: 'site',     // the list shown: a host list's or a record section's key
  rows: [],         // the list being edited: { values, original (null: added) }
  sortKey: null,
  sortDown: false,
  filter: '',
};

function $(id) { return document.getElementById(id); }

// The lists a classification has, in the order of the tabs: the three host lists, then
// the record sections. Each: key, title, element, columns, clientRows, rows(c), request(rows).
function editors() {
  const schema = state.doc.schema;
  const lists = HOST_LISTS.map((l) => ({
    key: l.key, title: l.element, element: l.element, columns: schema.hosts.columns,
    clientRows: schema.hosts.clientRows, defaults: HOST_DEFAULTS,
    rows: (c) => (c.hosts || {})[l.key] || [],
    path: '/api/hosts/', request: (rows) => ({ list: l.key, hosts: rows }),
  }));
  for (const s of schema.sections) {
    lists.push({
      key: s.key, title: s.title.charAt(0).toUpperCase() + s.title.slice(1), element: s.element,
      columns: s.columns, clientRows: s.clientRows, defaults: {},
      rows: (c) => (c.records || {})[s.key] || [],
      path: '/api/records/', request: (rows) => ({ section: s.element, [s.arrayKey]: rows }),
    });
  }
  return lists;
}

function editor() { return editors().find((e) => e.key === state.list); }

function el(tag, attributes, children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes || {})) {
    if (name === 'text') node.textContent = value;
    else if (name === 'class') node.className = value;
    else if (value !== null && value !== undefined && value !== false) node.setAttribute(name, value);
  }
  for (const child of children || []) node.append(child);
  return node;
}

async function api(path, body) {
  const options = { credentials: 'same-origin' };
  if (body !== undefined) {
    options.method = 'POST';
    options.headers = { 'Content-Type': 'application/json' };
    options.body = JSON.stringify(body);
  }
  let response;
  try {
    response = await fetch(path, options);
  } catch (e) {
    return { status: 0, data: { error: 'offline', message: 'velmora serve does not answer (was it ended?)' } };
  }
  let data;
  try {
    data = await response.json();
  } catch (e) {
    data = { error: 'answer', message: 'HTTP ' + response.status };
  }
  return { status: response.status, data };
}

// "classification "MDZQ" Site item 3: Port=..." -> where the finding stands.
function placeOfFinding(finding) {
  const m = /^classification "([^"]*)"(?: (Site|VipSite|VipSite2|LoginMode|SecurityMode|Branch|[Oo]ption)(?: item (\d+))?)?: ?([A-Za-z]+)?/.exec(finding.message);
  if (!m) return null;
  if (m[2] === 'option') m[2] = 'Option';
  const list = editors().find((e) => e.element === m[2]);
  const column = list && m[4] ? list.columns.find((c) => c.title.toLowerCase() === m[4].toLowerCase()) : null;
  return { tag: m[1], list: list ? list.key : null, part: m[2] || null,
           row: m[3] ? Number(m[3]) - 1 : null, column: column ? column.key : null };
}

function findingText(f) {
  return (f.line ? f.line + ':' + f.column + ' ' : '') + f.severity + ': ' + f.message + ' [' + f.kind + ']';
}

function findingItem(f) {
  return el('li', {}, [el('span', { class: 'sev-' + f.severity, text: f.severity }),
    ' ' + (f.line ? 'line ' + f.line + ', column ' + f.column + ': ' : '') + f.message + ' ',
    el('code', { text: f.kind })]);
}

async function loadDocument() {
  const { status, data } = await api('/api/document');
  if (status !== 200) {
    $('summary').textContent = data.message || data.error || ('HTTP ' + status);
    $('summary').className = 'error';
    return;
  }
  state.doc = data;
  $('file').textContent = data.file;
  const parts = [data.form, 'watermark: ' + data.watermark,
    data.errors + ' error' + (data.errors === 1 ? '' : 's') + ', ' + data.warnings + ' warning' + (data.warnings === 1 ? '' : 's'),
    data.classifications.length + ' classification' + (data.classifications.length === 1 ? '' : 's')];
  if (!data.loaded) parts.push(data.loadError);
  $('summary').textContent = parts.join(' · ');
  $('summary').className = data.loaded ? '' : 'error';
  $('backup').checked = !!data.backup;
  renderClassifications();
  const findings = $('findings');
  findings.replaceChildren(...data.findings.map(findingItem));
  if (data.findings.length === 0) findings.append(el('li', { text: 'no problems found' }));
  const keep = data.classifications.find((c) => c.tag === state.tag);
  if (keep) showClassification(keep.tag, state.list);
  else $('classification').hidden = true;
}

function renderClassifications() {
  const body = $('classifications').tBodies[0];
  body.replaceChildren();
  for (const c of state.doc.classifications) {
    const open = el('button', { type: 'button', lang: 'zh-CN', text: c.name || '(no name)' });
    open.addEventListener('click', () => showClassification(c.tag, 'site', true));
    const counts = c.counts || {};
    const cells = [el('td', {}, [open]), el('td', { lang: 'zh-CN', text: c.tag })];
    for (const k of ['site', 'vipSite', 'vipSite2', 'accountTypes', 'securityTypes', 'branches'])
      cells.push(el('td', { class: 'num', text: counts[k] === undefined ? '' : String(counts[k]) }));
    body.append(el('tr', { class: c.tag === state.tag ? 'current' : '', 'data-tag': c.tag }, cells));
  }
}

function currentClassification() {
  return state.doc.classifications.find((c) => c.tag === state.tag);
}

function showClassification(tag, list, focus) {
  state.tag = tag;
  state.list = list;
  state.sortKey = null;
  state.filter = '';
  $('filter').value = '';
  const c = currentClassification();
  $('classification').hidden = false;
  $('classification-title').textContent = c.name + ' (' + c.tag + ')';
  renderClassifications();
  renderTabs();
  loadRows();
  renderRecords(c);
  clearOutcome();
  if (focus) document.querySelector('#list-tabs [aria-selected="true"]').focus();
}

function renderTabs() {
  const tabs = $('list-tabs');
  tabs.replaceChildren();
  const c = currentClassification();
  const all = editors();
  for (const l of all) {
    const selected = l.key === state.list;
    const tab = el('button', { type: 'button', role: 'tab', 'aria-selected': String(selected),
      tabindex: selected ? '0' : '-1', 'data-list': l.key,
      text: l.title + ' (' + l.rows(c).length + ')' });
    tab.addEventListener('click', () => {
      if (isDirty() && !window.confirm('Drop the edits of ' + editor().title + '?')) return;
      state.list = l.key; state.sortKey = null; renderTabs(); loadRows(); clearOutcome(); tab.focus();
    });
    tab.addEventListener('keydown', (e) => {
      const i = all.indexOf(l);
      const n = all.length;
      const next = e.key === 'ArrowRight' ? (i + 1) % n : e.key === 'ArrowLeft' ? (i + n - 1) % n : -1;
      if (next >= 0) tabs.children[next].focus();
    });
    tabs.append(tab);
  }
}

function loadRows() {
  const rows = editor().rows(currentClassification());
  state.rows = rows.map((h) => ({ values: Object.assign({}, h), original: Object.assign({}, h) }));
  renderRows();
}

function isDirty() {
  const c = state.doc && currentClassification();
  if (!c) return false;
  const e = editor();
  const rows = e.rows(c);
  if (rows.length !== state.rows.length) return true;
  return state.rows.some((r, i) => e.columns.some((col) => String(r.values[col.key]) !== String(rows[i][col.key])));
}

// The rows in the order shown: document order, or sorted by a column.
function shownOrder() {
  const columns = editor().columns;
  const order = state.rows.map((_, i) => i);
  if (state.sortKey) {
    const col = columns.find((c) => c.key === state.sortKey);
    order.sort((a, b) => {
      const x = state.rows[a].values[col.key], y = state.rows[b].values[col.key];
      const d = col.number ? Number(x) - Number(y) : String(x).localeCompare(String(y), 'zh-CN');
      return (state.sortDown ? -d : d) || a - b;
    });
  }
  const filter = state.filter.trim().toLowerCase();
  if (!filter) return order;
  return order.filter((i) => columns.some((c) => String(state.rows[i].values[c.key]).toLowerCase().includes(filter)));
}

function renderRows() {
  const table = $('hosts');
  const e = editor();
  const COLUMNS = e.columns;
  const limit = e.clientRows || Infinity;
  const head = el('tr', {}, [el('th', { scope: 'col', class: 'num', text: '#' })]);
  for (const col of COLUMNS) {
    const sorted = state.sortKey === col.key;
    const button = el('button', { type: 'button', text: col.title + (sorted ? (state.sortDown ? ' ▼' : ' ▲') : '') });
    button.addEventListener('click', () => {
      if (state.sortKey === col.key && !state.sortDown) state.sortDown = true;
      else if (state.sortKey === col.key) state.sortKey = null;
      else { state.sortKey = col.key; state.sortDown = false; }
      renderRows();
      table.querySelector('thead button[data-col="' + col.key + '"]').focus();
    });
    button.setAttribute('data-col', col.key);
    head.append(el('th', { scope: 'col', 'aria-sort': sorted ? (state.sortDown ? 'descending' : 'ascending') : 'none' }, [button]));
  }
  head.append(el('th', { scope: 'col', text: 'Row' }));
  table.tHead.replaceChildren(head);

  const body = table.tBodies[0];
  body.replaceChildren();
  const moving = !state.sortKey && !state.filter.trim();
  const findings = findingsOf(state.tag).filter((f) => f.at.list === state.list && f.at.row !== null);
  const firstColumn = COLUMNS[0].key;
  for (const i of shownOrder()) {
    const row = state.rows[i];
    const beyond = i >= limit;
    const number = el('td', { class: 'num', text: String(i + 1) });
    if (beyond) number.append(el('span', { class: 'badge', title: 'The client reads the first ' + limit + ' rows only', text: 'beyond ' + limit }));
    const tr = el('tr', { class: beyond ? 'beyond' : '', 'data-row': String(i) }, [number]);
    for (const col of COLUMNS) {
      const value = row.values[col.key];
      const input = el('input', { type: 'text', 'data-row': String(i), 'data-col': col.key,
        class: col.number ? 'num' : '', inputmode: col.number ? 'numeric' : null,
        'aria-label': col.title + ' of row ' + (i + 1), lang: col.number ? null : 'zh-CN', spellcheck: 'false' });
      input.value = value === undefined ? '' : String(value);
      const here = findings.filter((f) => f.at.row === i && (f.at.column === col.key || (!f.at.column && col.key === firstColumn)));
      if (here.length) { input.title = here.map(findingText).join('\n'); input.classList.add('finding'); }
      markChanged(input, row, col);
      input.addEventListener('input', () => {
        row.values[col.key] = input.value;
        input.removeAttribute('aria-invalid');
        markChanged(input, row, col);
      });
      tr.append(el('td', {}, [input]));
    }
    const actions = el('td', {});
    const up = el('button', { type: 'button', 'aria-label': 'Move row ' + (i + 1) + ' up', text: '↑', disabled: !moving || i === 0 });
    const down = el('button', { type: 'button', 'aria-label': 'Move row ' + (i + 1) + ' down', text: '↓', disabled: !moving || i === state.rows.length - 1 });
    const remove = el('button', { type: 'button', 'aria-label': 'Remove row ' + (i + 1), text: '✕' });
    up.addEventListener('click', () => moveRow(i, -1));
    down.addEventListener('click', () => moveRow(i, 1));
    remove.addEventListener('click', () => { state.rows.splice(i, 1); renderRows(); });
    actions.append(up, ' ', down, ' ', remove);
    tr.append(actions);
    body.append(tr);
  }
  if (state.rows.length === 0)
    body.append(el('tr', {}, [el('td', { colspan: String(COLUMNS.length + 2), text: '(none)' })]));
}

function markChanged(input, row, col) {
  const changed = !row.original || String(row.original[col.key]) !== String(row.values[col.key]);
  input.classList.toggle('changed', changed);
}

function moveRow(i, step) {
  const j = i + step;
  if (j < 0 || j >= state.rows.length) return;
  [state.rows[i], state.rows[j]] = [state.rows[j], state.rows[i]];
  renderRows();
  const button = document.querySelector('#hosts tr[data-row="' + j + '"] button[aria-label^="Move row ' + (j + 1) + (step < 0 ? ' up' : ' down') + '"]');
  if (button && !button.disabled) button.focus();
}

function renderRecords(c) {
  const options = $('options').tBodies[0];
  options.replaceChildren();
  const optionFindings = findingsOf(c.tag).filter((f) => f.at.part === 'Option');
  for (const [key, value] of Object.entries(c.options || {})) {
    const input = el('input', { type: 'text', 'data-option': key, 'aria-label': key, lang: 'zh-CN',
      spellcheck: 'false', class: key === 'authPassInfo' ? 'wide' : 'num' });
    input.value = String(value);
    input.dataset.original = String(value);
    const here = optionFindings.filter((f) => (f.message.split(': ')[1] || '').toLowerCase().startsWith(key.toLowerCase()));
    if (here.length) { input.title = here.map(findingText).join('\n'); input.classList.add('finding'); }
    input.addEventListener('input', () => {
      input.removeAttribute('aria-invalid');
      input.classList.toggle('changed', input.value !== input.dataset.original);
    });
    options.append(el('tr', {}, [el('th', { scope: 'row' }, [el('label', { text: key })]), el('td', {}, [input])]));
  }
  const list = $('classification-findings');
  const mine = findingsOf(c.tag);
  list.replaceChildren(...mine.map(findingItem));
  if (mine.length === 0) list.append(el('li', { text: 'none' }));
}

function findingsOf(tag) {
  const found = [];
  for (const f of state.doc.findings) {
    const at = placeOfFinding(f);
    if (at && at.tag === tag) found.push(Object.assign({ at }, f));
  }
  return found;
}

// The rows as the request sends them; null (and the cells marked) when a number is no number.
function requestRows() {
  let bad = null;
  const hosts = state.rows.map((row, i) => {
    const host = {};
    for (const col of editor().columns) {
      const text = String(row.values[col.key] === undefined ? '' : row.values[col.key]).trim();
      if (!col.number) { host[col.key] = String(row.values[col.key] === undefined ? '' : row.values[col.key]); continue; }
      if (text === '') continue;
      if (!/^-?\d+$/.test(text) || !Number.isSafeInteger(Number(text))) {
        bad = bad || [];
        bad.push({ row: i, column: col.key, message: col.title + ' "' + text + '" is not a whole number' });
        continue;
      }
      host[col.key] = Number(text);
    }
    return host;
  });
  if (bad) { showRefused({ message: 'nothing was sent: fix the marked cells', cells: bad }); return null; }
  return hosts;
}

function clearOutcome() {
  $('status').textContent = '';
  $('status').className = '';
  $('diff').hidden = true;
  $('diff').textContent = '';
  for (const input of document.querySelectorAll('#hosts input[aria-invalid]')) {
    input.removeAttribute('aria-invalid');
  }
}

function showRefused(data) {
  $('status').textContent = data.message;
  $('status').className = 'error';
  let first = null;
  const lines = [];
  for (const cell of data.cells || []) {
    lines.push((cell.row !== undefined ? 'row ' + (cell.row + 1) + (cell.column ? ', ' + cell.column : '') + ': ' : '') + cell.message);
    if (cell.row === undefined) continue;
    const input = document.querySelector('#hosts input[data-row="' + cell.row + '"][data-col="' + (cell.column || editor().columns[0].key) + '"]');
    if (!input) continue;
    input.setAttribute('aria-invalid', 'true');
    input.title = cell.message;
    first = first || input;
  }
  $('diff').textContent = lines.join('\n');
  $('diff').hidden = lines.length === 0;
  if (first) first.focus();
}

async function submit(save) {
  clearOutcome();
  const hosts = requestRows();
  if (!hosts) return;
  $('status').textContent = save ? 'Saving…' : 'Asking for the dry run…';
  const e = editor();
  const body = Object.assign({ tag: state.tag, fingerprint: state.doc.fingerprint }, e.request(hosts));
  if (save) body.backup = $('backup').checked;
  const { status, data } = await api(e.path + (save ? 'save' : 'preview'), body);
  if (status === 200) {
    $('diff').textContent = data.diff.join('\n') || '(no change)';
    $('diff').hidden = false;
    const message = save ? (data.saved ? 'Saved: ' + data.summary : 'Nothing to change: the file was left as it was')
                         : 'Dry run: ' + data.summary + '; nothing was written';
    if (save && data.saved) {
      await loadDocument();
      $('diff').textContent = data.diff.join('\n');
      $('diff').hidden = false;
    }
    $('status').textContent = message;
    $('status').className = 'ok';
    return;
  }
  if (status === 422) return showRefused(data);
  $('status').textContent = data.message || data.error || ('HTTP ' + status);
  $('status').className = 'error';
  if (data.error === 'stale') {
    $('diff').textContent = (data.diff || []).join('\n') || '(the difference is not known: reload the page)';
    $('diff').hidden = false;
  }
}

// Login options: the changed values only, as "options set" takes KEY=VALUE.
async function submitOptions(save) {
  const status = $('options-status');
  const diff = $('options-diff');
  const inputs = Array.from(document.querySelectorAll('#options input[data-option]'));
  for (const input of inputs) input.removeAttribute('aria-invalid');
  const changed = {};
  for (const input of inputs) if (input.value !== input.dataset.original) changed[input.dataset.option] = input.value;
  diff.hidden = true;
  if (Object.keys(changed).length === 0) {
    status.textContent = 'No login option was changed';
    status.className = '';
    return;
  }
  status.textContent = save ? 'Saving…' : 'Asking for the dry run…';
  const body = { tag: state.tag, fingerprint: state.doc.fingerprint, options: changed };
  if (save) body.backup = $('backup').checked;
  const { status: code, data } = await api('/api/options/' + (save ? 'save' : 'preview'), body);
  if (code === 200) {
    if (save && data.saved) await loadDocument();
    $('options-status').textContent = save ? (data.saved ? 'Saved: ' + data.summary : 'Nothing to change')
                                           : 'Dry run: ' + data.summary + '; nothing was written';
    $('options-status').className = 'ok';
    $('options-diff').textContent = data.diff.join('\n') || '(no change)';
    $('options-diff').hidden = false;
    return;
  }
  status.textContent = data.message || data.error || ('HTTP ' + code);
  status.className = 'error';
  let first = null;
  const lines = [];
  for (const cell of data.cells || []) {
    lines.push((cell.column ? cell.column + ': ' : '') + cell.message);
    const input = cell.column && document.querySelector('#options input[data-option="' + cell.column + '"]');
    if (!input) continue;
    input.setAttribute('aria-invalid', 'true');
    input.title = cell.message;
    first = first || input;
  }
  if (data.error === 'stale') lines.push(...(data.diff || []));
  diff.textContent = lines.join('\n');
  diff.hidden = lines.length === 0;
  if (first) first.focus();
}

function start() {
  $('filter').addEventListener('input', () => { state.filter = $('filter').value; renderRows(); });
  $('add-row').addEventListener('click', () => {
    const e = editor();
    const values = {};
    for (const col of e.columns) values[col.key] = e.defaults[col.key] !== undefined ? e.defaults[col.key] : (col.number ? 0 : '');
    state.rows.push({ values, original: null });
    state.sortKey = null; state.filter = ''; $('filter').value = '';
    renderRows();
    const input = document.querySelector('#hosts input[data-row="' + (state.rows.length - 1) + '"][data-col="' + editor().columns[0].key + '"]');
    if (input) input.focus();
  });
  $('reset').addEventListener('click', () => { loadRows(); clearOutcome(); });
  $('preview').addEventListener('click', () => submit(false));
  $('save').addEventListener('click', () => submit(true));
  $('options-preview').addEventListener('click', () => submitOptions(false));
  $('options-save').addEventListener('click', () => submitOptions(true));
  // Edits not saved are not left by accident.
  window.addEventListener('beforeunload', (e) => {
    const options = Array.from(document.querySelectorAll('#options input[data-option]'));
    if (isDirty() || options.some((i) => i.value !== i.dataset.original)) e.preventDefault();
  });
  loadDocument();
}

start();
