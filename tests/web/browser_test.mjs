// The web site in a real browser: Debian's chromium, headless, driven by playwright-core. Starts
// its own zarn-okey-server (game and web on free loopback ports, no open registration), registers
// through the form, logs in with the client's code over the wire (zarn-web-login), and checks a
// refusal, a profile with its chart, the 404, a hostile chat link and the version page.
//
//   ZARN_SERVER=path/to/zarn-okey-server ZARN_WEB_LOGIN=path/to/zarn-web-login node --test browser_test.mjs
//   ZARN_WEB_SCREENSHOTS=folder  also saves the registration and profile pages as PNG.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFile } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const serverPath = process.env.ZARN_SERVER;
const loginPath = process.env.ZARN_WEB_LOGIN;
const screenshots = process.env.ZARN_WEB_SCREENSHOTS;
assert.ok(serverPath && loginPath, 'ZARN_SERVER and ZARN_WEB_LOGIN must name the programs');

let work, server, context, page, gamePort, base;

// Starts the server and waits (bounded) for both of its "listening" lines.
function startServer() {
  return new Promise((resolve, reject) => {
    const child = spawn(serverPath, ['--listen', '127.0.0.1', '--port', '0', '--web-port', '0',
      '--db', join(work, 'zarn-okey.db'), '--hash-cost', 'minimal'], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    const timer = setTimeout(() => reject(new Error('the server did not start: ' + out)), 20000);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const game = out.match(/^zarn-okey-server listening on 127\.0\.0\.1:(\d+)$/m);
      const web = out.match(/^zarn-okey-server web on 127\.0\.0\.1:(\d+)$/m);
      if (game && web) {
        clearTimeout(timer);
        resolve({ child, game: Number(game[1]), web: Number(web[1]) });
      }
    });
    child.on('error', (error) => { clearTimeout(timer); reject(error); });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error('the server ended with ' + code + ': ' + out)); });
  });
}

function wireLogin(name, password) {
  return new Promise((resolve) => {
    execFile(loginPath, ['127.0.0.1', String(gamePort), name, password], { timeout: 20000 },
      (error, stdout) => resolve({ code: error ? (error.code ?? 2) : 0, reply: stdout.trim() }));
  });
}

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'zarn-web-test-'));
  const started = await startServer();
  server = started.child;
  gamePort = started.game;
  base = `http://127.0.0.1:${started.web}`;
  // A fresh profile folder each run; no network but loopback, so no background connections.
  context = await chromium.launchPersistentContext(join(work, 'profile'), {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    viewport: { width: 900, height: 820 },
  });
  page = context.pages()[0] ?? await context.newPage();
  page.setDefaultTimeout(15000);
});

after(async () => {
  await context?.close();
  if (server && server.exitCode === null) {
    const ended = new Promise((resolve) => server.once('exit', resolve));
    server.kill('SIGTERM');
    await ended;
  }
  rmSync(work, { recursive: true, force: true });
});

async function register(name, password, again) {
  await page.goto(`${base}/kayit.php`);
  await page.fill('#ad', name);
  await page.fill('#parola', password);
  await page.fill('#parola2', again);
  await Promise.all([page.waitForLoadState('load'), page.click('button[type=submit]')]);
}

test('an account registered through the form logs in over the wire at once', async () => {
  await register('Çağrı', 'GizliŞifre', 'GizliŞifre');
  await page.getByText('Hesabınız oluşturuldu.').waitFor();
  assert.equal(await page.locator('.tamam strong').textContent(), 'cagri');
  const login = await wireLogin('Çağrı', 'GizliŞifre');
  assert.equal(login.code, 0, `login answer: ${login.reply}`);
  assert.match(login.reply, /^ok [0-9a-f]{8}$/);
  const wrong = await wireLogin('cagri', 'baskasifre');
  assert.equal(wrong.code, 1);
});

test('a refusal shows its message and keeps the name but not the passwords', async () => {
  await register('Ayşe', 'gizli123', 'gizli124');
  assert.equal(await page.locator('.hata').textContent(), 'Parolalar birbirini tutmuyor.');
  assert.equal(await page.inputValue('#ad'), 'Ayşe');
  assert.equal(await page.inputValue('#parola'), '');
  assert.equal(await page.inputValue('#parola2'), '');
  if (screenshots) {
    await page.screenshot({ path: join(screenshots, 'web-registration.png'), fullPage: true });
  }
  await register('cagri', 'gizli123', 'gizli123');
  assert.match(await page.locator('.hata').textContent(), /Bu kullanıcı adı alınmış/);
});

test('a profile shows the rating and the chart, and an unknown name is a 404', async () => {
  const response = await page.goto(`${base}/bilgi.php?b=cagri`);
  assert.equal(response.status(), 200);
  assert.equal(await page.locator('#puan').textContent(), '1500');
  assert.equal(await page.locator('#son-gorulme').count(), 1);
  const chart = page.locator('svg.grafik');
  assert.equal(await chart.count(), 1);
  const box = await chart.boundingBox();
  assert.ok(box && box.width > 200 && box.height > 80, 'the chart is drawn: ' + JSON.stringify(box));
  assert.equal(await page.locator('svg.grafik polyline').count(), 1);
  if (screenshots) {
    await page.screenshot({ path: join(screenshots, 'web-profile.png'), fullPage: true });
  }
  const missing = await page.goto(`${base}/bilgi.php?b=kimseyok`);
  assert.equal(missing.status(), 404);
  await page.getByText('“kimseyok” adında bir oyuncu yok.').waitFor();
});

test('a chat link with markup in it is shown as text, runs nothing and never redirects', async () => {
  let dialogs = 0;
  page.on('dialog', async (dialog) => { dialogs += 1; await dialog.dismiss(); });
  const hostile = '"><script>window.zarnPwned=1;alert(1)</script><img src=x onerror="window.zarnPwned=2">';
  const asText = `${base}/k.php?k=${encodeURIComponent(hostile)}`;
  const response = await page.goto(asText);
  assert.equal(response.status(), 200);
  assert.equal(page.url(), asText);
  assert.equal(await page.locator('.yazi').textContent(), hostile);
  assert.equal(await page.evaluate(() => window.zarnPwned), undefined);
  assert.equal(await page.locator('main script, main img').count(), 0);

  const address = 'https://example.com/a?b="><script>window.zarnPwned=3</script>';
  const asLink = `${base}/k.php?k=${encodeURIComponent(address)}`;
  await page.goto(asLink);
  await page.getByText('Gitmek istiyor musunuz?').waitFor();
  assert.equal(await page.locator('.adres code').textContent(), address);
  assert.equal(page.url(), asLink, 'no redirect');
  assert.equal(await page.evaluate(() => window.zarnPwned), undefined);
  assert.equal(dialogs, 0);
  assert.match(await page.locator('a.git').getAttribute('href'), /^https:\/\/example\.com\//);
});

test('the version page says whether the client is the newest', async () => {
  await page.goto(`${base}/surum.php?s=200712091`);
  assert.equal(await page.locator('.sonuc').textContent(), 'Son sürümü kullanıyorsunuz (200712091).');
  await page.goto(`${base}/surum.php?s=200710011`);
  assert.match(await page.locator('.sonuc').textContent(), /^Daha yeni bir sürüm var: 200712091\./);
});

test('the home page lists the players and links the pages, with the banner', async () => {
  await page.goto(`${base}/`);
  await page.getByRole('link', { name: 'cagri' }).first().waitFor();
  const banner = await page.evaluate(async () => {
    const image = document.querySelector('header img');
    await image.decode();
    return image.naturalWidth;
  });
  assert.equal(banner, 468);
  const swf = await page.request.get(`${base}/r.swf`);
  assert.equal(swf.headers()['content-type'], 'image/png');
});
