// Serves a folder on 127.0.0.1 with the headers a threaded web module needs (cross-origin
// isolation) and prints the address. Usage: node serve.mjs FOLDER [PORT]   (PORT 0: any free one)
import http from "node:http";
import fs from "node:fs";
import path from "node:path";

const root = path.resolve(process.argv[2] || ".");
const port = Number(process.argv[3] ?? 8080);
const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".mjs": "text/javascript",
  ".wasm": "application/wasm", ".data": "application/octet-stream", ".json": "application/json",
  ".webmanifest": "application/manifest+json", ".svg": "image/svg+xml", ".png": "image/png",
};

const server = http.createServer((request, response) => {
  const headers = {
    "Cross-Origin-Opener-Policy": "same-origin",
    "Cross-Origin-Embedder-Policy": "require-corp",
    "Cross-Origin-Resource-Policy": "same-origin",
    "Cache-Control": "no-cache",
  };
  let name;
  try {
    name = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
  } catch {
    response.writeHead(400, headers).end();
    return;
  }
  // Only files inside the folder: a name that climbs out of it is not found.
  const file = path.resolve(root, "." + (name.endsWith("/") ? name + "index.html" : name));
  if (!file.startsWith(root + path.sep) || request.method !== "GET" && request.method !== "HEAD") {
    response.writeHead(404, headers).end();
    return;
  }
  fs.stat(file, (error, stat) => {
    if (error || !stat.isFile()) {
      response.writeHead(404, headers).end();
      return;
    }
    headers["Content-Type"] = types[path.extname(file)] || "application/octet-stream";
    headers["Content-Length"] = stat.size;
    response.writeHead(200, headers);
    if (request.method === "HEAD") {
      response.end();
    } else {
      fs.createReadStream(file).pipe(response);
    }
  });
});

server.listen(port, "127.0.0.1", () => {
  console.log(`serving ${root} at http://127.0.0.1:${server.address().port}/`);
});
