/** The built-in local service's port, from local-service.json (vite.config.ts defines it). */
declare const __LOCAL_SERVICE_PORT__: number;
